#pragma once

namespace engine {

// Process-wide settings that the frame loop and the window read.
class Application {
public:
    // Frames per second the window paces itself to; -1 leaves pacing to the platform.
    static int targetFrameRate() { return targetFrameRate_; }
    static void SetTargetFrameRate(int framesPerSecond) { targetFrameRate_ = framesPerSecond; }
    // True while a runtime is running a game (as opposed to editing content).
    static bool isPlaying() { return isPlaying_; }

private:
    friend class Runtime;
    static inline int targetFrameRate_ = -1;
    static inline bool isPlaying_ = false;
};

}  // namespace engine
