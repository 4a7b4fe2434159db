#pragma once

#include "engine/reflect/ComponentRegistry.h"

#include <string>

namespace app {

// The designer's reference of every component type a stage file may name, from the field
// registry: each type with its base, the components it needs beside it, and every field (its
// own and its bases', base-most first) with the kind of value, the default a new component has,
// the range where one is registered and its one-line meaning.
enum class ReferenceFormat { Text, Markdown };
std::string ComponentReference(const engine::ComponentRegistry& registry, ReferenceFormat format);

// `runner components`: the game's registry (engine and game types); Markdown is what
// docs/components.md holds.
int RunComponents(bool markdown);

}  // namespace app
