#pragma once

#include "engine/core/Component.h"
#include "engine/core/TransformSiblings.h"
#include "engine/math/Math.h"

#include <string_view>
#include <vector>

namespace engine {

enum class Space { Self, World };

class Transform;

// Hears of changes to one transform's world placement, so that a cache of placements (the
// physics world's colliders) revisits only what moved. Told of the first change to the
// transform or an ancestor after each read of its world matrix; later changes before the next
// read may go untold. Called inside the change: it must not change transforms.
class TransformWatcher {
public:
    virtual void TransformChanged() = 0;

protected:
    ~TransformWatcher() = default;
};

// Placement of a scene object: local position, rotation and scale under its parent, with world
// conversions. Every scene object has exactly one; it cannot be disabled or removed alone.
class Transform final : public Component {
public:
    Vec3 localPosition() const { return localPosition_; }
    void SetLocalPosition(const Vec3& position);
    Quat localRotation() const { return localRotation_; }
    void SetLocalRotation(const Quat& rotation);
    Vec3 localScale() const { return localScale_; }
    void SetLocalScale(const Vec3& scale);
    // Euler angles in degrees, read back in [0, 360).
    Vec3 localEulerAngles() const { return math::ToEuler(localRotation_); }
    void SetLocalEulerAngles(const Vec3& degrees) { SetLocalRotation(math::FromEuler(degrees)); }

    Vec3 position() const;
    void SetPosition(const Vec3& position);
    Quat rotation() const;
    void SetRotation(const Quat& rotation);
    Vec3 eulerAngles() const { return math::ToEuler(rotation()); }
    void SetEulerAngles(const Vec3& degrees) { SetRotation(math::FromEuler(degrees)); }
    void SetPositionAndRotation(const Vec3& position, const Quat& rotation);
    // World scale, exact only without rotated non-uniform parents.
    Vec3 lossyScale() const;

    Vec3 forward() const { return rotation() * math::kForward; }
    Vec3 right() const { return rotation() * math::kRight; }
    Vec3 up() const { return rotation() * math::kUp; }

    const Mat4& localToWorldMatrix() const;
    // The local pose as a matrix: translation times rotation times scale.
    Mat4 localMatrix() const;
    Mat4 worldToLocalMatrix() const;

    Vec3 TransformPoint(const Vec3& point) const;
    Vec3 InverseTransformPoint(const Vec3& point) const;
    // Directions are rotated only; vectors are also scaled.
    Vec3 TransformDirection(const Vec3& direction) const { return rotation() * direction; }
    Vec3 InverseTransformDirection(const Vec3& direction) const;
    Vec3 TransformVector(const Vec3& vector) const;
    Vec3 InverseTransformVector(const Vec3& vector) const;

    void Translate(const Vec3& translation, Space relativeTo = Space::Self);
    void Rotate(const Vec3& eulerDegrees, Space relativeTo = Space::Self);
    void Rotate(const Vec3& axis, float degrees, Space relativeTo = Space::Self);
    // Rotates about the world axis through `point`, moving and turning the object.
    void RotateAround(const Vec3& point, const Vec3& axis, float degrees);
    // Turns the forward axis toward the point, keeping the up axis as close to `worldUp` as
    // possible.
    void LookAt(const Vec3& worldPosition, const Vec3& worldUp = math::kUp);
    void LookAt(const Transform& target, const Vec3& worldUp = math::kUp);

    Transform* parent() const { return parent_; }
    // With `worldPositionStays` the world placement is kept; otherwise the local one is. Making an
    // object its own descendant is refused with a log line.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    bool IsChildOf(const Transform* ancestor) const;

    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const;
    const std::vector<Transform*>& children() const { return children_.items(); }
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    // A descendant by a '/'-separated path of names, or none.
    Transform* Find(std::string_view path) const;

    // Set whenever this transform or an ancestor changes; cleared by its users.
    bool hasChanged() const { return hasChanged_; }
    void SetHasChanged(bool changed);
    // At most one watcher per transform; the watcher clears it before it goes.
    TransformWatcher* watcher() const { return watcher_; }
    void SetWatcher(TransformWatcher* watcher) { watcher_ = watcher; }

protected:
    bool CanBeDisabled() const override { return false; }

private:
    friend class GameObject;
    friend class Scene;
    friend class TransformSiblings;

    void MarkChanged();
    void DetachFromParent();
    TransformSiblings& SiblingList() const;

    Vec3 localPosition_{0.0f};
    Quat localRotation_ = math::Identity();
    Vec3 localScale_{1.0f};
    Transform* parent_ = nullptr;
    TransformSiblings children_;
    // Where this transform stands among its siblings; kept by the list that holds it.
    std::size_t siblingIndex_ = 0;
    mutable Mat4 localToWorld_{1.0f};
    mutable bool worldDirty_ = true;
    bool hasChanged_ = true;
    // This transform and every one below it are dirty and changed, so marking again can stop
    // here. Whatever cleans one of them (a world matrix computed, a changed flag reset) clears
    // it on the way up: a computed matrix first computes every dirty ancestor.
    mutable bool subtreeMarked_ = false;
    TransformWatcher* watcher_ = nullptr;
};

}  // namespace engine
