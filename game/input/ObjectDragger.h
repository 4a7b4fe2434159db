#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"

#include <cstdint>

namespace engine {
class Camera;
class ComponentRegistry;
class Rigidbody;
}  // namespace engine

namespace game {

// Drags its object with the pointer (the mouse, or the first finger) in a plane, for arranging
// and trying out objects in a scene. The object keeps the offset it was grabbed at under the
// pointer, at the depth it has from the camera, while its world coordinate on `fixedAxis` is held
// at `fixedAxisPosition`.
//
// Driven either by presses on the object's own collider (the pointer hooks), or, with
// `screenTouchOperation`, by polling the pointer screen-wide at every physics step: a press
// anywhere grabs, and leaving the screen sideways while held lets go (above or below does not).
//
// Moves a plain transform, or the rigidbody on the object: by position, or with
// `controlRigidbodyVelocity` by setting the velocity that reaches the target in one step (the
// current frame or physics step). The body is kinematic exactly when it is not driven the way it
// is about to be: at rest a velocity-driven body is kinematic and a position-driven one
// simulated; while dragged the other way round. A velocity-driven body stops where it is let go.
class ObjectDragger : public engine::Component {
public:
    enum class FixedAxis : std::int32_t { X = 0, Y = 1, Z = 2 };

    // The camera whose screen the pointer moves on; the main camera at start-up when empty.
    engine::Ref<engine::Camera> targetCamera;
    FixedAxis fixedAxis = FixedAxis::Z;
    float fixedAxisPosition = 0.0f;
    bool screenTouchOperation = false;
    bool controlRigidbodyVelocity = false;

    bool isDragging() const { return _isMouseDown; }

protected:
    void Awake() override;
    void Start() override;
    void FixedUpdate() override;
    void OnMouseDown() override;
    void OnMouseDrag() override;
    void OnMouseUp() override;

    // Grabs the object unless a drag is in progress.
    virtual void PressObject();
    // Moves a drag on, or grabs when none is in progress.
    virtual void DragObject();
    // Lets go; nothing when no drag is in progress.
    virtual void ReleaseObject();

    engine::Ref<engine::Rigidbody> _rigidbody;

private:
    void UpdatePosition();

    bool _isMouseDown = false;
    engine::Vec3 _screenPoint{0.0f};  // x, y in Screen pixels; z the depth from the camera
    engine::Vec3 _offset{0.0f};       // object position minus the pointer's world point
};

// Registers the FixedAxis names and ObjectDragger.
void RegisterObjectDragger(engine::ComponentRegistry& registry);

}  // namespace game
