#pragma once

#include "app/WatchValue.h"

#include <functional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace engine {
class Component;
class ComponentType;
}  // namespace engine

namespace app {

// Engine state a trace can watch beside the designer fields: what a component is doing rather
// than what it was set to (a body's velocity, whether a sound plays). Each probe reads one value
// of one component type, under a key that stays stable: "Rigidbody.velocity" is `key`
// "velocity" of the type registered as "Rigidbody". docs/trace.md lists them.
struct WatchProbe {
    std::type_index type;
    std::string key;
    // Takes a component of `type` (or derived from it); reads without changing anything.
    std::function<WatchValue(const engine::Component&)> read;
};

// Every probe, in the order docs/trace.md lists them.
const std::vector<WatchProbe>& WatchProbes();

// The probe of `type` or one of its registered bases under `key`, or none.
const WatchProbe* FindProbe(const engine::ComponentType& type, std::string_view key);

// The probes of `type` and its bases, the base-most type's first.
std::vector<const WatchProbe*> ProbesOf(const engine::ComponentType& type);

}  // namespace app
