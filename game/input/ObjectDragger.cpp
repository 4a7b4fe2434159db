/*
 * Turns pointer input into a drag of the object, through one press, drag and release cycle that
 * two sources can drive. With screenTouchOperation set, FixedUpdate polls the button; otherwise
 * the mouse hooks make the same calls. PressObject records how far the object lies from the
 * pointer's world point, and UpdatePosition adds that offset to the pointer on each later call.
 * The flag _isMouseDown guards the cycle, so repeated presses or releases have no effect.
 */
#include "game/input/ObjectDragger.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/ComponentRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"

namespace game {

using engine::Input;
using FixedAxis = ObjectDragger::FixedAxis;

namespace {

// The pointer has only x and y, so the depth is supplied as z: the result is the world point under
// the pointer at that distance from the camera.
engine::Vec3 PointerAtDepth(const engine::Camera& camera, float depth) {
    const engine::Vec3 pointer = Input::mousePosition();
    return camera.ScreenToWorldPoint({pointer.x, pointer.y, depth});
}

}  // namespace

void ObjectDragger::Awake() {
    engine::Component::Awake();
    _rigidbody = engine::Ref<engine::Rigidbody>(GetComponent<engine::Rigidbody>());
    // The body is looked up once, here. An object without one is moved through its transform
    // instead.
    if (_rigidbody) {
        _rigidbody->SetIsKinematic(controlRigidbodyVelocity);
    }
}

void ObjectDragger::Start() {
    engine::Component::Start();
    // The main camera is taken once, so a later change of main camera does not affect the drag.
    if (!targetCamera) {
        targetCamera = engine::Ref<engine::Camera>(engine::Camera::main());
    }
}

void ObjectDragger::FixedUpdate() {
    engine::Component::FixedUpdate();
    if (!screenTouchOperation) {
        return;
    }
    if (Input::GetMouseButtonDown(0)) {
        PressObject();
    } else if (Input::GetMouseButton(0)) {
        const float x = Input::mousePosition().x;
        if (x >= 0.0f && x <= static_cast<float>(engine::Screen::width())) {
            DragObject();
        } else if (_isMouseDown) {
            // Letting go at the side does not need the button to be released. If the pointer comes
            // back with the button still held, DragObject finds no drag in progress and grabs
            // again with a new offset.
            ReleaseObject();
        }
    } else if (Input::GetMouseButtonUp(0)) {
        ReleaseObject();
    }
}

// Polling drives the drag on its own; the hooks would act on it twice.
void ObjectDragger::OnMouseDown() {
    engine::Component::OnMouseDown();
    if (!screenTouchOperation) {
        PressObject();
    }
}

void ObjectDragger::OnMouseDrag() {
    engine::Component::OnMouseDrag();
    if (!screenTouchOperation) {
        DragObject();
    }
}

void ObjectDragger::OnMouseUp() {
    engine::Component::OnMouseUp();
    if (!screenTouchOperation) {
        ReleaseObject();
    }
}

void ObjectDragger::PressObject() {
    if (_isMouseDown) {
        return;
    }
    _isMouseDown = true;
    if (!targetCamera) {
        return;
    }
    _screenPoint = targetCamera->WorldToScreenPoint(transform()->position());
    // With the object at x 5 and the pointer's world point at x 4.8, the offset is 0.2; when the
    // pointer reaches 6, the target is 6.2. Without the offset the object's origin would jump to
    // the pointer on the press.
    _offset = transform()->position() - PointerAtDepth(*targetCamera, _screenPoint.z);
    if (_rigidbody) {
        // This comes before UpdatePosition, so that the first velocity is given to a body that is
        // already simulated.
        _rigidbody->SetIsKinematic(!controlRigidbodyVelocity);
    }
    UpdatePosition();
}

void ObjectDragger::DragObject() {
    if (_isMouseDown) {
        UpdatePosition();
    } else {
        PressObject();
    }
}

void ObjectDragger::ReleaseObject() {
    if (!_isMouseDown) {
        return;
    }
    if (_rigidbody) {
        _rigidbody->SetIsKinematic(controlRigidbodyVelocity);
        if (controlRigidbodyVelocity) {
            _rigidbody->SetVelocity(engine::Vec3(0.0f));
        }
    }
    _isMouseDown = false;
}

void ObjectDragger::UpdatePosition() {
    if (!targetCamera) {
        return;
    }
    engine::Transform* t = transform();
    // The depth is measured again on each update, because holding the fixed axis can bring the
    // object nearer to the camera or take it farther away.
    _screenPoint = targetCamera->WorldToScreenPoint(t->position());
    engine::Vec3 p = PointerAtDepth(*targetCamera, _screenPoint.z) + _offset;
    // The values of FixedAxis serve as component indices, so X, Y and Z must stay 0, 1 and 2.
    p[static_cast<int>(fixedAxis)] = fixedAxisPosition;
    if (!_rigidbody) {
        t->SetPosition(p);
    } else if (controlRigidbodyVelocity) {
        const float dt = engine::Time::deltaTime();
        // A frame of no length has no velocity that gets there; the next one will.
        if (dt > 0.0f) {
            // A target 0.5 units away with a step of 0.02 seconds gives 25 units per second, which
            // covers the distance in that one step.
            _rigidbody->SetVelocity((p - t->position()) / dt);
        }
    } else {
        _rigidbody->SetPosition(p);
    }
}

void RegisterObjectDragger(engine::ComponentRegistry& registry) {
    registry.AddEnum<FixedAxis>("ObjectDragger.FixedAxis",
                                {{"X", FixedAxis::X}, {"Y", FixedAxis::Y}, {"Z", FixedAxis::Z}});
    registry.Add<ObjectDragger>("ObjectDragger")
        .Field("targetCamera", &ObjectDragger::targetCamera,
               "camera whose screen the pointer moves on; empty: the main camera")
        .Field("fixedAxis", &ObjectDragger::fixedAxis,
               "world axis along which the dragged object stays put: X, Y, Z")
        .Field("fixedAxisPosition", &ObjectDragger::fixedAxisPosition,
               "the world coordinate held on fixedAxis")
        .Field("screenTouchOperation", &ObjectDragger::screenTouchOperation,
               "a press anywhere on the screen drags, not only one on the object")
        .Field("controlRigidbodyVelocity", &ObjectDragger::controlRigidbodyVelocity,
               "move the object's rigidbody by velocity rather than by position");
}

}  // namespace game
