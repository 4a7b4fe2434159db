#pragma once

#include "engine/core/Object.h"
#include "engine/core/Runtime.h"

namespace engine {

class Component;
class GameObject;

// Sends Component's pointer hooks to the objects under the primary pointer (mouse button 0, or
// the first finger), found by a ray from the main camera through the pointer against the
// colliders on layers the camera draws (not "Ignore Raycast"), within its clip planes. The object
// hit is the one that owns the collider; every enabled component on it gets the hook.
//
// Runs once per frame, at the frame start right after the input sample, so the hooks come before
// the frame's physics steps and updates. In one frame, in this order:
//   - the object under the pointer changed: OnMouseExit to the old one, OnMouseEnter to the new;
//   - the button went down: OnMouseDown to the object under the pointer, which becomes the
//     pressed one (a press beside every collider presses nothing);
//   - the button is held after a press: OnMouseDrag to the pressed object, wherever the pointer
//     is (not in the frame of the press);
//   - the button went up: OnMouseUp to the pressed object, wherever the pointer is.
// A press and a release between two frames give OnMouseDown then OnMouseUp in one frame; a release
// and a new press between two frames end the old press first. Without a main camera, or with the
// pointer outside the camera's view, nothing is under the pointer. Only components whose Start has
// run get hooks (the dispatch comes before the frame's pending Starts); hooks may destroy or
// disable objects: a component is skipped once it is gone or no longer active and enabled
// (GameObject::ForEachComponent).
//
// Made on first use through Runtime::Module (the stage loader makes it for every stage); costs
// one ray cast per frame.
class PointerEvents : public RuntimeModule {
public:
    explicit PointerEvents(Runtime& runtime);
    ~PointerEvents() override;
    PointerEvents(const PointerEvents&) = delete;
    PointerEvents& operator=(const PointerEvents&) = delete;

    // The object under the pointer at the last frame start, and the one pressed; none when none.
    GameObject* hovered() const { return hovered_.get(); }
    GameObject* pressed() const { return pressed_.get(); }

private:
    void Dispatch();
    using Hook = void (Component::*)();
    void Send(GameObject* object, Hook hook);

    Runtime& runtime_;
    int systemId_;
    Ref<GameObject> hovered_;
    Ref<GameObject> pressed_;
};

}  // namespace engine
