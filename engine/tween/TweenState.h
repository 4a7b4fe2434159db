#pragma once

#include "engine/core/Object.h"
#include "engine/math/Math.h"
#include "engine/tween/Ease.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

// Internal to the tween layer: the state that handles share with the TweenModule. Game code uses
// Tween and Sequence.
namespace engine::tween_detail {

// Something the TweenModule advances once per frame: a tween or a sequence. Handles keep it
// alive, so their queries stay valid after it finished.
class Playable {
public:
    virtual ~Playable() = default;

    // Advances by one frame's time; false once it finished, was killed or lost its owner.
    virtual bool Advance(float deltaTime) = 0;
    virtual void Kill() { killed = true; }
    // Drops the callbacks (and what they captured) once the module is done with it, so that a
    // callback holding its own handle cannot keep the state alive for ever.
    virtual void Release() { onComplete = nullptr; }

    bool Alive() const { return !killed && !complete; }
    // Stops silently (no completion callback) once the bound object is gone.
    bool CheckOwner() {
        if (hasOwner && !owner) {
            killed = true;
        }
        return !killed;
    }
    void BindOwner(Object* object) {
        owner = Ref<Object>(object);
        hasOwner = true;
    }

    std::function<void()> onComplete;
    Ref<Object> owner;
    bool hasOwner = false;
    bool killed = false;
    bool complete = false;
    bool ignoreTimeScale = false;
    // Driven by a sequence rather than by the module.
    bool nested = false;
};

// A value animated from a start to an end. Every target is reduced to a Vec4 getter and setter;
// floats use x and vectors xyz.
class TweenState final : public Playable {
public:
    bool Advance(float deltaTime) override;
    // Reads the start value (only the first time) and makes the tween begin at local time 0.
    void Begin();
    // Applies the value at `localTime` seconds after the start; false once the end is reached
    // or the tween stopped.
    bool AdvanceTo(float localTime);
    // Back to "not begun" for the next repetition of a looping sequence; keeps the start value.
    void Rewind();
    void Release() override;

    std::function<Vec4()> get;
    std::function<void(const Vec4&)> set;
    Vec4 start{0.0f};
    Vec4 end{0.0f};
    float duration = 0.0f;
    float elapsed = 0.0f;
    Ease ease = Ease::OutQuad;
    bool startGiven = false;
    bool startRead = false;
    bool begun = false;
    // Euler angles: each angle turns the short way to its end.
    bool shortestAngles = false;

private:
    void Finish();
};

// Timed callbacks and tweens on one clock, optionally looping.
class SequenceState final : public Playable {
public:
    struct Item {
        float time = 0.0f;
        std::function<void()> callback;
        std::shared_ptr<TweenState> tween;
    };

    bool Advance(float deltaTime) override;
    void Kill() override;
    void Release() override;
    void Insert(Item item);
    void AppendInterval(float seconds) { length = std::max(length, length + seconds); }

    // Sorted by time, then insertion order.
    std::vector<Item> items;
    // The end of the last item or appended interval.
    float length = 0.0f;
    int loops = 1;
    int completedLoops = 0;
    bool begun = false;

private:
    // Runs what is due up to `time` within the current repetition; false if a callback killed
    // the sequence.
    bool RunUpTo(float time);
    void Rewind();

    double elapsed_ = 0.0;
    std::size_t next_ = 0;
};

}  // namespace engine::tween_detail
