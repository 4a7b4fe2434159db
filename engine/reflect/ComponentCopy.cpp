/*
 * Moves each field across as a FieldValue, so the two components never touch each other's members
 * directly.
 */
#include "engine/reflect/ComponentCopy.h"

#include "engine/core/Log.h"
#include "engine/core/TypeName.h"

#include <exception>
#include <typeindex>

namespace engine::Utils {

Component* CopyDeclaredFields(Component* comp, const Component* other,
                              const ComponentRegistry& registry) {
    // The null tests come first because typeid on a dereferenced null pointer throws
    // std::bad_typeid.
    if (!comp || !other || typeid(*comp) != typeid(*other)) {
        return nullptr;
    }
    const ComponentType* type = registry.Find(std::type_index(typeid(*other)));
    if (!type) {
        Log::Warning(
            Log::Compose("GetCopyOf: {0} is not a registered component type; nothing "
                         "copied",
                         TypeName(typeid(*other))));
        return comp;
    }
    for (const FieldDescription& field : type->declaredFields()) {
        try {
            field.set(*comp, field.get(*other));
        } catch (const std::exception& error) {
            // Catches only std::exception; anything else leaves the function with the earlier
            // fields already copied.
            Log::Error(error.what());
        }
    }
    return comp;
}

}  // namespace engine::Utils
