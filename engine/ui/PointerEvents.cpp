/*
 * Turns the frame's pointer input into hook calls on components. Each dispatch casts a ray to find
 * the object under the pointer, settles hover changes, and then handles release, press and drag of
 * button 0. The hovered and pressed objects persist between frames as Refs, so one destroyed
 * meanwhile reads as null and Send ignores it.
 */
#include "engine/ui/PointerEvents.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/input/InputModule.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"

#include <algorithm>

namespace engine {
namespace {

GameObject* ObjectUnderPointer(const Vec3& screenPoint) {
    Camera* camera = Camera::main();
    if (!camera || !camera->pixelRect().Contains(Vec2(screenPoint))) {
        return nullptr;
    }
    const Ray ray = camera->ScreenPointToRay(screenPoint);
    // The ray starts on the near plane; off the view's axis the far plane lies further along it.
    const float alongAxis =
        std::max(glm::dot(ray.direction, camera->transform()->forward()), 1e-6f);
    // With clip planes at 1 and 101 and alongAxis 0.5, the ray has to reach 100 / 0.5 = 200. The
    // 1e-6 floor above keeps the divisor from being zero.
    const float reach = (camera->farClipPlane - camera->nearClipPlane) / alongAxis;
    RaycastHit hit;
    if (!Physics::Raycast(ray.origin, ray.direction, hit, reach,
                          camera->cullingMask & Physics::kDefaultRaycastLayers)) {
        return nullptr;
    }
    return hit.collider->gameObject();
}

}  // namespace

PointerEvents::PointerEvents(Runtime& runtime) : runtime_(runtime), systemId_(0) {
    // The hooks read the frame's input, which the input module samples just before.
    runtime.Module<InputModule>();
    systemId_ = runtime.AddSystem(FramePhase::FrameStart, SystemOrder::PointerEvents,
                                  [this](float) { Dispatch(); });
}

PointerEvents::~PointerEvents() {
    runtime_.RemoveSystem(systemId_);
}

void PointerEvents::Dispatch() {
    GameObject* under = ObjectUnderPointer(Input::mousePosition());
    if (under != hovered_.get()) {
        GameObject* left = hovered_.get();
        // Stored before the hooks run, so hovered() already names the new object inside them.
        hovered_ = Ref<GameObject>(under);
        Send(left, &Component::OnMouseExit);
        Send(under, &Component::OnMouseEnter);
        // The hooks may have destroyed what is under the pointer.
        under = hovered_.get();
    }

    const bool down = Input::GetMouseButtonDown(0);
    const bool up = Input::GetMouseButtonUp(0);
    const bool held = Input::GetMouseButton(0);
    auto release = [this] {
        GameObject* released = pressed_.get();
        // Cleared first, so pressed() is already null inside OnMouseUp.
        pressed_ = {};
        Send(released, &Component::OnMouseUp);
    };
    // The old press must end before the down branch overwrites pressed_.
    if (up && held) {
        release();  // released and pressed again between two frames
    }
    if (down) {
        pressed_ = Ref<GameObject>(under);
        Send(under, &Component::OnMouseDown);
    } else if (held) {
        Send(pressed_.get(), &Component::OnMouseDrag);
    }
    // Placed after the press branch: a tap between two frames has down and up set but not held,
    // and needs pressed_ filled first.
    if (up && !held) {
        release();
    }
}

void PointerEvents::Send(GameObject* object, Hook hook) {
    if (!object) {
        return;
    }
    object->ForEachComponent([hook](Component& component) {
        // Tested just before each call, so a component disabled by an earlier hook is skipped.
        if (component.isActiveAndEnabled() && component.started()) {
            (component.*hook)();
        }
    });
}

}  // namespace engine
