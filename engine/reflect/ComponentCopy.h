#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/reflect/ComponentRegistry.h"

#include <type_traits>

namespace engine::Utils {

// Copies onto `comp` the registered fields that the exact type of `other` declares itself
// (those of its bases are not copied), in registration order, through the registry's getters
// and setters, so a property's setter runs as on load. A field whose read or write throws is
// logged with the error's text and skipped; the others are still copied. Returns `comp`, or
// none, copying nothing, when either is missing or their exact types differ (also a base and a
// derived type). A type without a registration has nothing to copy (logged).
Component* CopyDeclaredFields(Component* comp, const Component* other,
                              const ComponentRegistry& registry = ComponentRegistry::Global());

// CopyDeclaredFields of `other` onto `comp`, as T.
template <class T>
T* GetCopyOf(Component* comp, const T* other) {
    static_assert(std::is_base_of_v<Component, T>);
    return static_cast<T*>(CopyDeclaredFields(comp, other));
}

// A new T on `go` with `toAdd`'s fields copied onto it by GetCopyOf: the copy's result, so none
// when `toAdd` is missing or of a type derived from T (the new component stays then). None for
// no object.
template <class T>
T* AddComponent(GameObject* go, const T* toAdd) {
    if (!go) {
        return nullptr;
    }
    return GetCopyOf<T>(go->AddComponent<T>(), toAdd);
}

}  // namespace engine::Utils
