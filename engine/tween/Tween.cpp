/*
 * Reduces every animated value to a Vec4 getter, setter and end value, so one state type serves
 * floats, vectors and transforms. The factories fill such a state, and Start shares it between the
 * TweenModule and the returned handle. Each update goes through Advance, which begins the tween on
 * its first call, and then AdvanceTo, which writes an eased value or finishes. The handle's
 * setters write straight into the shared state, so chain them before the first update.
 */
#include "engine/tween/Tween.h"

#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/tween/TweenModule.h"
#include "engine/tween/TweenState.h"

#include <utility>

namespace engine {
namespace tween_detail {

// Begin sets elapsed to 0 and the frame's time is added right after, so the first update already
// moves the value: with a duration of 0.5 and a frame of 0.1 it writes the ease at 0.2.
bool TweenState::Advance(float deltaTime) {
    if (!begun) {
        Begin();
        if (killed) {
            return false;
        }
    }
    return AdvanceTo(elapsed + deltaTime);
}

// The owner is checked before get runs, because the transform getters dereference their target.
// When it is gone, begun stays false and killed tells Advance to stop.
void TweenState::Begin() {
    if (!CheckOwner()) {
        return;
    }
    begun = true;
    elapsed = 0.0f;
    // After a Rewind the start is kept, and so is an end already adjusted for angles.
    if (startRead) {
        return;
    }
    startRead = true;
    if (!startGiven) {
        start = get();
    }
    if (shortestAngles) {
        for (int axis = 0; axis < 3; ++axis) {
            // From 350 to 10 the difference is 20, so end becomes 370 and the plain interpolation
            // passes through 360 instead of going back through 180.
            end[axis] = start[axis] + math::DeltaAngle(start[axis], end[axis]);
        }
    }
}

// Takes an absolute local time, not a step, so a time at or past the duration jumps straight to
// the end.
bool TweenState::AdvanceTo(float localTime) {
    if (!Alive() || !CheckOwner()) {
        return false;
    }
    elapsed = localTime;
    // Testing this first also keeps a zero duration out of the division below.
    if (elapsed >= duration) {
        Finish();
        return false;
    }
    set(start + (end - start) * EaseValue(ease, elapsed / duration));
    return true;
}

// Clearing complete makes Alive true again; killed is left alone, so a killed tween stays stopped.
void TweenState::Rewind() {
    begun = false;
    complete = false;
    elapsed = 0.0f;
}

// The flags and the duration stay, so handles can still be queried.
void TweenState::Release() {
    Playable::Release();
    get = nullptr;
    set = nullptr;
}

void TweenState::Finish() {
    set(end);
    // Set before the callback, which then sees IsComplete true and IsPlaying false on its own
    // handle.
    complete = true;
    if (onComplete) {
        onComplete();
    }
}

}  // namespace tween_detail

namespace {

using tween_detail::TweenState;

std::shared_ptr<TweenState> NewState(const Vec4& end, float duration, Object* owner) {
    auto state = std::make_shared<TweenState>();
    state->end = end;
    // Negative and NaN durations fail the comparison and become 0.
    state->duration = duration > 0.0f ? duration : 0.0f;
    if (owner) {
        state->BindOwner(owner);
    }
    return state;
}

// The transform is the owner: a null or destroyed one stops the tween before any access.
template <class Get, class Set>
std::shared_ptr<TweenState> TransformState(Transform* target, const Vec4& end, float duration,
                                           Get get, Set set) {
    // NewState would leave a null owner unbound; the explicit BindOwner marks the tween as owned,
    // so CheckOwner kills it.
    auto state = NewState(end, duration, nullptr);
    state->BindOwner(target);
    Ref<Transform> ref(target);
    state->get = [ref, get] { return get(*ref); };
    state->set = [ref, set](const Vec4& value) { set(*ref, value); };
    return state;
}

Vec4 Widen(const Vec3& v) {
    return Vec4(v, 0.0f);
}
Vec3 Narrow(const Vec4& v) {
    return Vec3(v);
}

// Only the one coordinate is animated; the others are read anew at each update so that other
// code may move them meanwhile.
template <int Axis>
std::shared_ptr<TweenState> LocalAxisState(Transform* target, float end, float duration) {
    // The coordinate travels in x whichever Axis is moved, which is why SetFrom(float) fits all
    // three.
    return TransformState(
        target, Vec4(end, 0.0f, 0.0f, 0.0f), duration,
        [](Transform& t) { return Vec4(t.localPosition()[Axis], 0.0f, 0.0f, 0.0f); },
        [](Transform& t, const Vec4& v) {
            Vec3 position = t.localPosition();
            position[Axis] = v.x;
            t.SetLocalPosition(position);
        });
}

}  // namespace

Tween::Tween(std::shared_ptr<tween_detail::TweenState> state) : state_(std::move(state)) {}

Tween Tween::Start(std::shared_ptr<tween_detail::TweenState> state) {
    Runtime::Current().Module<TweenModule>().Add(state);
    return Tween(std::move(state));
}

Tween Tween::Move(Transform* target, const Vec3& end, float duration) {
    return Start(TransformState(
        target, Widen(end), duration, [](Transform& t) { return Widen(t.position()); },
        [](Transform& t, const Vec4& v) { t.SetPosition(Narrow(v)); }));
}

Tween Tween::LocalMove(Transform* target, const Vec3& end, float duration) {
    return Start(TransformState(
        target, Widen(end), duration, [](Transform& t) { return Widen(t.localPosition()); },
        [](Transform& t, const Vec4& v) { t.SetLocalPosition(Narrow(v)); }));
}

Tween Tween::LocalMoveX(Transform* target, float end, float duration) {
    return Start(LocalAxisState<0>(target, end, duration));
}
Tween Tween::LocalMoveY(Transform* target, float end, float duration) {
    return Start(LocalAxisState<1>(target, end, duration));
}
Tween Tween::LocalMoveZ(Transform* target, float end, float duration) {
    return Start(LocalAxisState<2>(target, end, duration));
}

Tween Tween::LocalRotate(Transform* target, const Vec3& endEulerDegrees, float duration) {
    auto state = TransformState(
        target, Widen(endEulerDegrees), duration,
        [](Transform& t) { return Widen(t.localEulerAngles()); },
        [](Transform& t, const Vec4& v) { t.SetLocalEulerAngles(Narrow(v)); });
    state->shortestAngles = true;
    return Start(std::move(state));
}

Tween Tween::LocalScale(Transform* target, const Vec3& end, float duration) {
    return Start(TransformState(
        target, Widen(end), duration, [](Transform& t) { return Widen(t.localScale()); },
        [](Transform& t, const Vec4& v) { t.SetLocalScale(Narrow(v)); }));
}

Tween Tween::Float(std::function<float()> getter, std::function<void(float)> setter, float end,
                   float duration, Object* owner) {
    auto state = NewState(Vec4(end, 0.0f, 0.0f, 0.0f), duration, owner);
    state->get = [getter = std::move(getter)] { return Vec4(getter(), 0.0f, 0.0f, 0.0f); };
    state->set = [setter = std::move(setter)](const Vec4& value) { setter(value.x); };
    return Start(std::move(state));
}

Tween Tween::Vector3(std::function<Vec3()> getter, std::function<void(const Vec3&)> setter,
                     const Vec3& end, float duration, Object* owner) {
    auto state = NewState(Widen(end), duration, owner);
    state->get = [getter = std::move(getter)] { return Widen(getter()); };
    state->set = [setter = std::move(setter)](const Vec4& value) { setter(Narrow(value)); };
    return Start(std::move(state));
}

Tween Tween::Vector4(std::function<Vec4()> getter, std::function<void(const Vec4&)> setter,
                     const Vec4& end, float duration, Object* owner) {
    auto state = NewState(end, duration, owner);
    state->get = std::move(getter);
    state->set = std::move(setter);
    return Start(std::move(state));
}

Tween& Tween::SetEase(Ease ease) {
    if (state_) {
        state_->ease = ease;
    }
    return *this;
}

Tween& Tween::SetFrom(float start) {
    return SetFrom(Vec4(start, 0.0f, 0.0f, 0.0f));
}

Tween& Tween::SetFrom(const Vec3& start) {
    return SetFrom(Widen(start));
}

// Begin then skips the getter but still turns angle ends the short way from this start.
Tween& Tween::SetFrom(const Vec4& start) {
    if (state_) {
        state_->start = start;
        state_->startGiven = true;
    }
    return *this;
}

Tween& Tween::SetIgnoreTimeScale(bool ignore) {
    if (state_) {
        state_->ignoreTimeScale = ignore;
    }
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
    if (state_) {
        state_->onComplete = std::move(callback);
    }
    return *this;
}

// Only marks the state; the next Advance or AdvanceTo returns false without writing a value.
void Tween::Kill() {
    if (state_) {
        state_->Kill();
    }
}

// CheckOwner may mark the tween killed here, so a destroyed owner is noticed before the next
// update.
bool Tween::IsPlaying() const {
    return state_ && state_->Alive() && state_->CheckOwner();
}

bool Tween::IsComplete() const {
    return state_ && state_->complete;
}

float Tween::duration() const {
    return state_ ? state_->duration : 0.0f;
}

}  // namespace engine
