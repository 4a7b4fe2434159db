#pragma once

#include "engine/core/Object.h"
#include "engine/tween/Tween.h"

#include <functional>
#include <memory>

namespace engine {

namespace tween_detail {
class SequenceState;
}

// Callbacks and tweens placed on one clock. The clock starts at 0 at the first tween update
// after creation and advances by that update's game time (so at the first update it reads one
// frame's time), then by each later frame's. At every update, items whose time is at most the
// clock run, in order of time and then of insertion; a callback at 0 runs at the first update.
// A tween inserted at time t begins (reads its start value) when the clock reaches t and is
// driven by the sequence from then on.
//
// The sequence's length is the end of its last item (a callback's time, a tween's start plus
// its duration) or of an appended interval. When the clock reaches the length, the repetition
// ends: whatever of it has not run yet runs (tweens jump to their end), then the sequence
// completes or, when looping, the next repetition starts from 0 with the remaining time. Every
// item therefore runs exactly once per repetition, also one placed exactly at the end. Tweens
// keep the start value read in the first repetition, so each repetition replays the same
// motion.
//
// Items are added before the first update; later additions are refused with a log line.
// Bound to an owner object, the sequence stops silently once the owner is destroyed. Killing a
// sequence stops its tweens with it.
class Sequence {
public:
    Sequence() = default;
    // Needs a current Runtime.
    static Sequence Create(Object* owner = nullptr);

    Sequence& InsertCallback(float time, std::function<void()> callback);
    // The tween must be fresh: not yet begun and in no other sequence.
    Sequence& Insert(float time, const Tween& tween);
    // At the current end: the last item's end or appended interval.
    Sequence& Append(const Tween& tween);
    Sequence& AppendCallback(std::function<void()> callback);
    Sequence& AppendInterval(float seconds);
    // How many repetitions to play: 1 by default (also for 0), -1 (any negative) for ever.
    Sequence& SetLoops(int loops);
    Sequence& SetOwner(Object* owner);
    Sequence& SetIgnoreTimeScale(bool ignore = true);
    // Runs once after the last repetition.
    Sequence& OnComplete(std::function<void()> callback);

    // Stops at once, without the completion callback.
    void Kill();
    // From creation until it completes, is killed or loses its owner.
    bool IsPlaying() const;
    bool IsComplete() const;
    float Length() const;
    int CompletedLoops() const;

private:
    bool Editable(const char* what) const;

    std::shared_ptr<tween_detail::SequenceState> state_;
};

}  // namespace engine
