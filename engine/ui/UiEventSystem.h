#pragma once

#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/math/Math.h"
#include "engine/math/Rect.h"

#include <optional>
#include <string>
#include <vector>

namespace engine {

// A rectangle of the 2D layer that takes pointer presses: a button, a full-screen prompt.
struct UiElement {
    // Screen pixels from the bottom-left corner, as Overlay draws. Edges at the minimum are
    // inside, edges at the maximum are not (Rect::Contains), so neighbours never share a pixel.
    Rect rect;
    std::string name;  // for messages and tests
    std::string tag;   // what a lookup by tag compares when the element has no owner object
    // Only interactable elements are hit, pressed and clicked.
    bool interactable = true;
};

// The runtime's UI event system: the screen-space elements that take the pointer, in draw order
// (an element added later lies over the ones before it; its owner draws them in that order), hit
// tests against them, and the pointer events they receive. Made on first use through
// Runtime::Module (Find), with the input module before it; once per frame, right after the
// frame's input sample, it turns the primary pointer (the mouse, or the first finger) into
// pressed and clicked events.
//
// Events are raised after the element under the pointer has been found, so listeners may add or
// remove elements (a screen that gives way to the next); Event's own re-entry rules apply to
// listeners. Hit tests walk every element: a HUD holds a handful.
class UiEventSystem : public RuntimeModule {
public:
    using ElementId = int;

    explicit UiEventSystem(Runtime& runtime);
    ~UiEventSystem() override;
    UiEventSystem(const UiEventSystem&) = delete;
    UiEventSystem& operator=(const UiEventSystem&) = delete;

    // The current runtime's event system (made on first use), or none without a runtime.
    static UiEventSystem* Find();

    // Adds an element over every element added before it; ids are never reused.
    ElementId Add(UiElement element);
    // Unknown or removed ids are ignored.
    void Remove(ElementId id);
    // The element, to read or move; none once removed.
    UiElement* Get(ElementId id);
    const UiElement* Get(ElementId id) const;
    // The scene object an element belongs to (a screen's button, a HUD panel): pointer queries
    // about an object (Utils::IsPointerOverUIObject) look for it, and a lookup by tag compares
    // its tag. None until set, for unknown ids, and once the object is destroyed.
    void SetOwner(ElementId id, GameObject* owner);
    GameObject* OwnerOf(ElementId id) const;

    // The interactable elements containing `point`, topmost first: the order in which the
    // pointer reaches them. `hits` is cleared first (and reused, so steady calls allocate
    // nothing).
    void RaycastAll(Vec2 point, std::vector<ElementId>& hits) const;
    // The topmost interactable element containing `point`.
    std::optional<ElementId> HitTest(Vec2 point) const;
    bool IsPointOverElement(Vec2 point) const { return HitTest(point).has_value(); }
    // Whether the primary pointer (Input's mouse position, which follows the first finger while
    // one is down) is over an element.
    bool IsPointerOverElement() const;
    // Whether the finger with that id is down over an element; false when it is not down.
    bool IsTouchOverElement(int fingerId) const;

    // How far, in Screen pixels, a pointer moves while pressed before the press counts as a drag
    // (and no longer as a click). Raising it on dense screens keeps taps from turning into drags.
    int pixelDragThreshold() const { return pixelDragThreshold_; }
    void SetPixelDragThreshold(int pixels) { pixelDragThreshold_ = pixels < 0 ? 0 : pixels; }

    // The primary pointer went down over the element (the topmost one under it).
    Event<ElementId>& onPressed() { return onPressed_; }
    // The pointer came up over the element it went down on, never having moved farther than the
    // drag threshold from where it went down.
    Event<ElementId>& onClicked() { return onClicked_; }
    // The element the press in progress went down on, if any.
    std::optional<ElementId> pressedElement() const { return pressed_; }
    // The press in progress has moved beyond the drag threshold.
    bool isDragging() const { return dragging_; }

private:
    struct Entry {
        ElementId id;
        UiElement element;
        Ref<GameObject> owner;
    };

    void ProcessPointer();

    Runtime& runtime_;
    int systemId_;
    std::vector<Entry> elements_;
    ElementId nextId_ = 1;
    int pixelDragThreshold_ = 10;
    Event<ElementId> onPressed_;
    Event<ElementId> onClicked_;
    bool held_ = false;
    Vec2 pressPosition_{0.0f};
    std::optional<ElementId> pressed_;
    bool dragging_ = false;
};

}  // namespace engine
