/*
 * Answers both pointer questions from one hit test. HitsUnderPointer looks up the event system and
 * fills a static list, which both queries then walk, comparing the owner of each hit. The list is
 * overwritten by the next call, so a result must not be kept, and a null result means `system` is
 * null too and must be tested first.
 */
#include "engine/ui/UiPointerQueries.h"

#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/ui/UiEventSystem.h"

#include <vector>

namespace engine::Utils {
namespace {

// The elements under the pointer, topmost first, in a list kept between calls (main thread).
const std::vector<UiEventSystem::ElementId>* HitsUnderPointer(UiEventSystem*& system) {
    static std::vector<UiEventSystem::ElementId> hits;
    system = UiEventSystem::Find();
    if (!system) {
        return nullptr;
    }
    const Vec3 pointer = Input::mousePosition();
    system->RaycastAll({pointer.x, pointer.y}, hits);
    return &hits;
}

// Rules out the parent itself before asking IsChildOf, so the answer covers descendants alone; the
// caller has already compared the target object directly.
bool IncludeChild(const Transform* parent, const GameObject* target) {
    return target->transform() != parent && target->transform()->IsChildOf(parent);
}

}  // namespace

bool IsPointerOverUIObject(const GameObject* targetObject, bool includeChild) {
    UiEventSystem* system = nullptr;
    const std::vector<UiEventSystem::ElementId>* hits = HitsUnderPointer(system);
    if (!hits) {
        return false;
    }
    if (!targetObject) {
        return !hits->empty();
    }
    const bool searchChildren = includeChild && targetObject->transform()->childCount() > 0;
    for (const UiEventSystem::ElementId id : *hits) {
        const GameObject* owner = system->OwnerOf(id);
        if (!owner) {
            continue;
        }
        if (owner == targetObject ||
            (searchChildren && IncludeChild(targetObject->transform(), owner))) {
            return true;
        }
    }
    return false;
}

bool IsPointerOverUIObjectWithTag(std::string_view tag) {
    UiEventSystem* system = nullptr;
    const std::vector<UiEventSystem::ElementId>* hits = HitsUnderPointer(system);
    if (!hits) {
        return false;
    }
    for (const UiEventSystem::ElementId id : *hits) {
        const GameObject* owner = system->OwnerOf(id);
        // An element whose owner was destroyed has none any more and falls back to its own tag.
        // Get needs no null test here, because the ids come from the hit test just made and
        // nothing is removed in between.
        if (owner ? owner->CompareTag(tag) : system->Get(id)->tag == tag) {
            return true;
        }
    }
    return false;
}

}  // namespace engine::Utils
