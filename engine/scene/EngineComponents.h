#pragma once

#include "engine/reflect/ComponentRegistry.h"

namespace engine {

// The engine's registration list: every engine component type and asset kind that stage files
// may name. Safe to call more than once. A new engine type adds its Register call here.
void RegisterEngineComponents(ComponentRegistry& registry = ComponentRegistry::Global());

}  // namespace engine
