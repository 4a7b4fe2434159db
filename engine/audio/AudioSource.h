#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"

namespace engine {

class ComponentRegistry;

class AudioModule;

// Plays a clip on its object. The playback position is a clock advanced by the AudioModule at
// the start of every frame by the frame's game time times the pitch, so it is deterministic
// headless and stands still while paused or when the time scale is 0. Play() in a frame leaves
// time() at the start for the rest of that frame.
//
// A negative pitch plays backwards, starting from the end. Without loop the source stops on
// leaving the clip (time() then reads 0); with loop it wraps around. Disabling the component
// stops it. With playOnAwake the source plays when the component is first enabled; when the
// clip is assigned only after that (code that sets it right after AddComponent), it starts at
// the next audio update instead, which gives the same clock.
class AudioSource : public Component {
public:
    Ref<AudioClip> clip;
    // 0..1; values outside are clamped when mixed.
    float volume = 1.0f;
    float pitch = 1.0f;
    bool loop = false;
    bool playOnAwake = true;

    // From the start, or from the end for a negative pitch; restarts a playing source.
    // Ignored, with a log line, while the component is not active and enabled.
    void Play();
    // Back to the start, not playing.
    void Stop();
    void Pause();
    void UnPause();
    // Playing and not paused.
    bool isPlaying() const { return playing_ && !paused_; }
    // Seconds into the clip.
    float time() const { return static_cast<float>(time_); }
    // Clamped to the clip; keeps the playing state.
    void SetTime(float seconds);

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class AudioModule;

    void StartIfPending();
    // One frame of the clock, in game seconds; the pitch is applied here.
    void Advance(float deltaTime);

    double time_ = 0.0;
    bool playing_ = false;
    bool paused_ = false;
    bool enabledBefore_ = false;
    bool playOnAwakePending_ = false;
    int moduleSlot_ = -1;
};

// Registers AudioSource ("clip", a sound asset) for stage files.
void RegisterAudioSource(ComponentRegistry& registry);

}  // namespace engine
