/*
 * Keeps a list of screen rectangles and turns button 0 into press and click events on them. Later
 * elements lie above earlier ones, so hit tests walk the list backwards. ProcessPointer carries a
 * press across frames in held_, pressed_, pressPosition_ and dragging_: the press picks the
 * element, movement may turn it into a drag, and the release clicks only if the same element is
 * still on top under the pointer.
 */
#include "engine/ui/UiEventSystem.h"

#include "engine/input/Input.h"
#include "engine/input/InputModule.h"

#include <algorithm>
#include <utility>

namespace engine {

UiEventSystem::UiEventSystem(Runtime& runtime)
    : runtime_(runtime),
      // After the input sample (by its order), so this system sees the frame's input.
      systemId_((runtime.Module<InputModule>(),
                 runtime.AddSystem(FramePhase::FrameStart, SystemOrder::UiEvents,
                                   [this](float) { ProcessPointer(); }))) {}

UiEventSystem::~UiEventSystem() {
    runtime_.RemoveSystem(systemId_);
}

UiEventSystem* UiEventSystem::Find() {
    Runtime* runtime = Runtime::TryCurrent();
    return runtime ? &runtime->Module<UiEventSystem>() : nullptr;
}

// Ids come from a counter and not from the position, so they stay valid when other elements are
// removed.
UiEventSystem::ElementId UiEventSystem::Add(UiElement element) {
    const ElementId id = nextId_++;
    elements_.push_back({id, std::move(element), {}});
    return id;
}

void UiEventSystem::Remove(ElementId id) {
    std::erase_if(elements_, [id](const Entry& entry) { return entry.id == id; });
    // Forgetting the press means the release gives no click for a removed element.
    if (pressed_ == id) {
        pressed_.reset();
    }
}

// The pointer leads into elements_, so look it up again after Add or Remove instead of keeping it.
UiElement* UiEventSystem::Get(ElementId id) {
    for (Entry& entry : elements_) {
        if (entry.id == id) {
            return &entry.element;
        }
    }
    return nullptr;
}

const UiElement* UiEventSystem::Get(ElementId id) const {
    for (const Entry& entry : elements_) {
        if (entry.id == id) {
            return &entry.element;
        }
    }
    return nullptr;
}

// Fills hits topmost first; elements that are not interactable are passed over and do not block
// those below.
void UiEventSystem::RaycastAll(Vec2 point, std::vector<ElementId>& hits) const {
    hits.clear();
    for (auto it = elements_.rbegin(); it != elements_.rend(); ++it) {
        if (it->element.interactable && it->element.rect.Contains(point)) {
            hits.push_back(it->id);
        }
    }
}

std::optional<UiEventSystem::ElementId> UiEventSystem::HitTest(Vec2 point) const {
    for (auto it = elements_.rbegin(); it != elements_.rend(); ++it) {
        if (it->element.interactable && it->element.rect.Contains(point)) {
            return it->id;
        }
    }
    return std::nullopt;
}

void UiEventSystem::SetOwner(ElementId id, GameObject* owner) {
    for (Entry& entry : elements_) {
        if (entry.id == id) {
            entry.owner = Ref<GameObject>(owner);
            return;
        }
    }
}

GameObject* UiEventSystem::OwnerOf(ElementId id) const {
    for (const Entry& entry : elements_) {
        if (entry.id == id) {
            return entry.owner.get();
        }
    }
    return nullptr;
}

bool UiEventSystem::IsPointerOverElement() const {
    const Vec3 pointer = Input::mousePosition();
    return IsPointOverElement({pointer.x, pointer.y});
}

// A finger that is not among the current touches, or that has just lifted, counts as over nothing.
bool UiEventSystem::IsTouchOverElement(int fingerId) const {
    for (int i = 0; i < Input::touchCount(); ++i) {
        const Touch touch = Input::GetTouch(i);
        const bool lifted = touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled;
        if (touch.fingerId == fingerId && !lifted) {
            return IsPointOverElement(touch.position);
        }
    }
    return false;
}

void UiEventSystem::ProcessPointer() {
    const Vec3 mouse = Input::mousePosition();
    const Vec2 pointer{mouse.x, mouse.y};
    const bool held = Input::GetMouseButton(0);
    // A press and a release inside one frame read as both; the press is handled first.
    if (Input::GetMouseButtonDown(0)) {
        held_ = true;
        pressPosition_ = pointer;
        dragging_ = false;
        pressed_ = HitTest(pointer);
        if (pressed_) {
            onPressed_.Invoke(*pressed_);
        }
    }
    if (!held_) {
        return;
    }
    const Vec2 moved = pointer - pressPosition_;
    const float threshold = static_cast<float>(pixelDragThreshold_);
    // Squared lengths avoid a root: with a threshold of 10, a move of (6, 8) gives 100 and is no
    // drag, while (7, 8) gives 113 and is. Once set, the flag holds until the release, even if the
    // pointer returns.
    dragging_ = dragging_ || glm::dot(moved, moved) > threshold * threshold;
    if (held && !Input::GetMouseButtonUp(0)) {
        return;
    }
    held_ = false;
    // Cleared before the click is sent; the local copy keeps the id for the comparison and the
    // listeners.
    const std::optional<ElementId> pressed = std::exchange(pressed_, std::nullopt);
    if (pressed && !dragging_ && HitTest(pointer) == pressed) {
        onClicked_.Invoke(*pressed);
    }
    dragging_ = false;
}

}  // namespace engine
