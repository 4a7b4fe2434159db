/*
 * Keeps a pose as local position, rotation and scale and derives world values from it on demand.
 * Position and rotation setters in world space convert through the parent, store local values and
 * end in MarkChanged, which flags the subtree dirty. The world matrix is cached and rebuilt
 * through the parents when next read, while world rotation and scale are multiplied up the chain
 * at each call. Moves in the hierarchy go through the sibling list of the parent, or the scene's
 * root list for a transform without one.
 */
#include "engine/core/Transform.h"

#include "engine/core/Check.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>

namespace engine {

void Transform::MarkChanged() {
    // Posing writes every bone of a body each frame; without this each write would walk the
    // whole limb below it again.
    if (subtreeMarked_) {
        return;
    }
    worldDirty_ = true;
    hasChanged_ = true;
    if (watcher_) {
        watcher_->TransformChanged();
    }
    // Children are visited before this transform's own mark is set, so a set mark means that the
    // whole limb was reached.
    for (Transform* child : children_.items()) {
        child->MarkChanged();
    }
    subtreeMarked_ = true;
}

void Transform::SetHasChanged(bool changed) {
    hasChanged_ = changed;
    if (!changed) {
        // An unmarked transform has no marked ancestor, so the climb can end at the first one.
        // Without it, the next change to a marked ancestor would stop there and never raise this
        // flag again.
        for (Transform* at = this; at != nullptr && at->subtreeMarked_; at = at->parent_) {
            at->subtreeMarked_ = false;
        }
    }
}

void Transform::SetLocalPosition(const Vec3& position) {
    localPosition_ = position;
    MarkChanged();
}

void Transform::SetLocalRotation(const Quat& rotation) {
    // Conversion to a matrix expects a unit quaternion, and repeated products drift away from unit
    // length.
    localRotation_ = glm::normalize(rotation);
    MarkChanged();
}

void Transform::SetLocalScale(const Vec3& scale) {
    localScale_ = scale;
    MarkChanged();
}

Mat4 Transform::localMatrix() const {
    // Composed directly: the same numbers without two full matrix products, which a crowd's
    // bones pay for every frame.
    Mat4 local = glm::mat4_cast(localRotation_);
    // Scaling the columns of the rotation matrix applies scale before rotation: with scale (2, 1,
    // 1) only the image of the local x axis doubles. The translation column is written afterwards,
    // unscaled.
    local[0] *= localScale_.x;
    local[1] *= localScale_.y;
    local[2] *= localScale_.z;
    local[3] = Vec4(localPosition_, 1.0f);
    return local;
}

const Mat4& Transform::localToWorldMatrix() const {
    if (worldDirty_) {
        const Mat4 local = localMatrix();
        // The recursion brings each dirty ancestor up to date first, root downwards, and stops at
        // a clean one.
        localToWorld_ = parent_ ? parent_->localToWorldMatrix() * local : local;
        worldDirty_ = false;
        // This matrix is now clean, so the next change must walk through here again. Descendants
        // stay dirty until they are read themselves.
        subtreeMarked_ = false;
    }
    return localToWorld_;
}

Mat4 Transform::worldToLocalMatrix() const {
    // Inverted anew at each call. A zero scale on this transform or an ancestor leaves a matrix
    // that has no inverse.
    return glm::inverse(localToWorldMatrix());
}

Vec3 Transform::position() const {
    // A root answers from its local position without computing a matrix, so this read leaves its
    // dirty state and marks as they are.
    return parent_ ? Vec3(localToWorldMatrix()[3]) : localPosition_;
}

void Transform::SetPosition(const Vec3& position) {
    SetLocalPosition(parent_ ? parent_->InverseTransformPoint(position) : position);
}

Quat Transform::rotation() const {
    // Taken from the quaternions rather than the world matrix, whose columns also carry scale.
    return parent_ ? parent_->rotation() * localRotation_ : localRotation_;
}

void Transform::SetRotation(const Quat& rotation) {
    // Removes the parent's turn from the left: under a parent turned 90 degrees, a world turn of
    // 120 about the same axis is stored as 30.
    SetLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * rotation : rotation);
}

void Transform::SetPositionAndRotation(const Vec3& position, const Quat& rotation) {
    if (parent_) {
        localPosition_ = parent_->InverseTransformPoint(position);
        localRotation_ = glm::normalize(glm::inverse(parent_->rotation()) * rotation);
    } else {
        localPosition_ = position;
        localRotation_ = glm::normalize(rotation);
    }
    MarkChanged();
}

Vec3 Transform::lossyScale() const {
    return parent_ ? parent_->lossyScale() * localScale_ : localScale_;
}

Vec3 Transform::TransformPoint(const Vec3& point) const {
    // A w of 1 lets the translation column take part; the vector conversions below pass 0 to leave
    // it out.
    return Vec3(localToWorldMatrix() * Vec4(point, 1.0f));
}

Vec3 Transform::InverseTransformPoint(const Vec3& point) const {
    return Vec3(worldToLocalMatrix() * Vec4(point, 1.0f));
}

Vec3 Transform::InverseTransformDirection(const Vec3& direction) const {
    return glm::inverse(rotation()) * direction;
}

Vec3 Transform::TransformVector(const Vec3& vector) const {
    return Vec3(localToWorldMatrix() * Vec4(vector, 0.0f));
}

Vec3 Transform::InverseTransformVector(const Vec3& vector) const {
    return Vec3(worldToLocalMatrix() * Vec4(vector, 0.0f));
}

void Transform::Translate(const Vec3& translation, Space relativeTo) {
    // The step is rotated but not scaled: a Self move of (0, 0, 2) covers 2 world units even on an
    // object scaled by 3.
    SetPosition(position() +
                (relativeTo == Space::Self ? TransformDirection(translation) : translation));
}

void Transform::Rotate(const Vec3& eulerDegrees, Space relativeTo) {
    Quat turn = math::FromEuler(eulerDegrees);
    if (relativeTo == Space::Self) {
        // Multiplying on the right turns about the object's own axes, and on the left, as in the
        // world case, about the world's. The order of the factors is the whole difference.
        SetLocalRotation(localRotation_ * turn);
    } else {
        SetRotation(turn * rotation());
    }
}

void Transform::Rotate(const Vec3& axis, float degrees, Space relativeTo) {
    Quat turn = math::AngleAxis(degrees, axis);
    if (relativeTo == Space::Self) {
        SetLocalRotation(localRotation_ * turn);
    } else {
        SetRotation(turn * rotation());
    }
}

void Transform::RotateAround(const Vec3& point, const Vec3& axis, float degrees) {
    Quat turn = math::AngleAxis(degrees, axis);
    // Turns the offset from the pivot and adds it back: from (2, 0, 0), 180 degrees about the y
    // axis through (1, 0, 0) turns the offset (1, 0, 0) into (-1, 0, 0) and lands on the origin.
    SetPositionAndRotation(point + turn * (position() - point), turn * rotation());
}

void Transform::LookAt(const Vec3& worldPosition, const Vec3& worldUp) {
    Vec3 direction = worldPosition - position();
    // Compares the squared distance, so a target nearer than about 1e-6 units gives no usable
    // direction and the rotation stays as it was.
    if (glm::dot(direction, direction) < 1e-12f) {
        return;
    }
    SetRotation(math::LookRotation(direction, worldUp));
}

void Transform::LookAt(const Transform& target, const Vec3& worldUp) {
    LookAt(target.position(), worldUp);
}

TransformSiblings& Transform::SiblingList() const {
    // The list is chosen by the current parent_, so callers must mind when they change that
    // pointer. A root needs a game object that is in a scene.
    return parent_ ? parent_->children_ : gameObject()->scene()->roots_;
}

void Transform::DetachFromParent() {
    // Removal comes first: once parent_ is null, SiblingList would name the scene's roots instead
    // of the list that holds this transform.
    SiblingList().Remove(this);
    parent_ = nullptr;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_) {
        return;
    }
    // A subtree being destroyed is fixed until it is gone: an object moved out would be left
    // half destroyed, one moved in would be removed without its hooks.
    ENGINE_CHECK(
        !gameObject()->destroying_,
        Log::Compose("SetParent: '{0}' is being destroyed and cannot move", gameObject()->name()));
    ENGINE_CHECK(!parent || !parent->gameObject()->destroying_,
                 Log::Compose("SetParent: '{0}' cannot go under '{1}', which is being "
                              "destroyed; place it elsewhere",
                              gameObject()->name(), parent->gameObject()->name()));
    // Such a link would close a loop in the parent chain, and the walks that climb to a null
    // parent would never end.
    if (parent && (parent == this || parent->IsChildOf(this))) {
        Log::Warning(
            Log::Compose("SetParent: '{0}' cannot become a child of its own descendant '{1}'",
                         gameObject()->name(), parent->gameObject()->name()));
        return;
    }
    // Read while the old parent is still in place; after the detach these calls would give a
    // different placement.
    const Vec3 worldPosition = position();
    const Quat worldRotation = rotation();
    const Vec3 worldScale = lossyScale();
    DetachFromParent();
    parent_ = parent;
    // Joins the end of the new parent's list, or of the scene's roots when the parent is null.
    SiblingList().Append(this);
    if (worldPositionStays) {
        if (parent_) {
            localPosition_ = parent_->InverseTransformPoint(worldPosition);
            localRotation_ = glm::normalize(glm::inverse(parent_->rotation()) * worldRotation);
            Vec3 parentScale = parent_->lossyScale();
            for (int axis = 0; axis < 3; ++axis) {
                // A world scale of 6 under a parent scale of 2 is stored as 3. Where the parent's
                // axis is 0 no local value could restore the world scale, so 0 avoids the
                // division.
                localScale_[axis] =
                    parentScale[axis] != 0.0f ? worldScale[axis] / parentScale[axis] : 0.0f;
            }
        } else {
            localPosition_ = worldPosition;
            localRotation_ = worldRotation;
            localScale_ = worldScale;
        }
    }
    MarkChanged();
    gameObject()->UpdateActiveInHierarchy();
}

// A transform counts as its own child here, and a null ancestor gives false.
bool Transform::IsChildOf(const Transform* ancestor) const {
    for (const Transform* at = this; at; at = at->parent_) {
        if (at == ancestor) {
            return true;
        }
    }
    return false;
}

Transform* Transform::GetChild(int index) const {
    // childCount leaves out holes and items() closes them, so an index that passes this test fits
    // the list read below.
    if (index < 0 || index >= childCount()) {
        return nullptr;
    }
    return children_.items()[static_cast<std::size_t>(index)];
}

int Transform::GetSiblingIndex() const {
    return static_cast<int>(SiblingList().IndexOf(this));
}

void Transform::SetSiblingIndex(int index) {
    // Negative values are raised to 0 before the cast, which would otherwise turn them into huge
    // indices and move the transform last. MoveTo limits the upper end.
    SiblingList().MoveTo(this, static_cast<std::size_t>(std::max(index, 0)));
}

// Walks one name per level: "Arm/Hand" looks for Arm among the children, then Hand among Arm's. An
// empty path returns this transform, and a trailing slash changes nothing.
Transform* Transform::Find(std::string_view path) const {
    const Transform* at = this;
    while (!path.empty()) {
        std::size_t slash = path.find('/');
        std::string_view name = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        const Transform* next = nullptr;
        for (const Transform* child : at->children_.items()) {
            if (child->gameObject()->name() == name) {
                // The first match in sibling order is final: if a later sibling of the same name
                // holds the rest of the path, it is not tried.
                next = child;
                break;
            }
        }
        if (!next) {
            return nullptr;
        }
        at = next;
    }
    return const_cast<Transform*>(at);
}

}  // namespace engine
