#pragma once

#include "engine/core/Object.h"
#include "engine/math/Math.h"
#include "engine/tween/Ease.h"

#include <functional>
#include <memory>

namespace engine {

class Transform;
class Sequence;

namespace tween_detail {
class TweenState;
}

// Animates one value from a start to an end over a duration with an ease, advanced by the
// TweenModule (see there for when the first update happens). Built and configured through a
// handle:
//
//     Tween::LocalMoveY(transform, 3.0f, 0.5f).SetEase(Ease::OutExpo).OnComplete(fn);
//
// The start value is read at the tween's first update unless SetFrom gave one; each update
// writes start + (end - start) * ease(elapsed / duration), and the last one writes the end value
// exactly and then runs the completion callback. A zero-duration tween completes at its first
// update. Game time by default; the default ease is OutQuad.
//
// A tween is bound to an owner: the transform it moves, or the optional owner object of the
// getter/setter forms. Once the owner is destroyed the tween stops silently, without its
// completion callback, and never calls the getter or setter again.
//
// Creating a tween needs a current Runtime. Handles are cheap to copy and share one tween; an
// empty (default) handle ignores every call.
class Tween {
public:
    Tween() = default;

    // World position.
    static Tween Move(Transform* target, const Vec3& end, float duration);
    static Tween LocalMove(Transform* target, const Vec3& end, float duration);
    static Tween LocalMoveX(Transform* target, float end, float duration);
    static Tween LocalMoveY(Transform* target, float end, float duration);
    static Tween LocalMoveZ(Transform* target, float end, float duration);
    // Local rotation to Euler angles in degrees, each angle turning the short way (350 to 10
    // passes through 0).
    static Tween LocalRotate(Transform* target, const Vec3& endEulerDegrees, float duration);
    static Tween LocalScale(Transform* target, const Vec3& end, float duration);

    // Any value through a getter and a setter; with an owner, the tween stops once the owner
    // is destroyed.
    static Tween Float(std::function<float()> getter, std::function<void(float)> setter, float end,
                       float duration, Object* owner = nullptr);
    static Tween Vector3(std::function<Vec3()> getter, std::function<void(const Vec3&)> setter,
                         const Vec3& end, float duration, Object* owner = nullptr);
    // Colour-like values (RGBA).
    static Tween Vector4(std::function<Vec4()> getter, std::function<void(const Vec4&)> setter,
                         const Vec4& end, float duration, Object* owner = nullptr);

    Tween& SetEase(Ease ease);
    // A fixed start value instead of the one read at the first update: the float form for Float
    // and LocalMoveX/Y/Z tweens, the Vec3 form for the other transform tweens and Vector3.
    Tween& SetFrom(float start);
    Tween& SetFrom(const Vec3& start);
    Tween& SetFrom(const Vec4& start);
    // Advances by unscaled time, so that it runs while the game is paused.
    Tween& SetIgnoreTimeScale(bool ignore = true);
    Tween& OnComplete(std::function<void()> callback);

    // Stops where it stands, without the completion callback.
    void Kill();
    // From creation until it completes, is killed or loses its owner.
    bool IsPlaying() const;
    // Reached its end (and ran its completion callback).
    bool IsComplete() const;
    float duration() const;

private:
    friend class Sequence;
    explicit Tween(std::shared_ptr<tween_detail::TweenState> state);
    static Tween Start(std::shared_ptr<tween_detail::TweenState> state);

    std::shared_ptr<tween_detail::TweenState> state_;
};

}  // namespace engine
