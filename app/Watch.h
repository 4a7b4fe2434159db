#pragma once

#include "app/ObjectPath.h"
#include "app/WatchValue.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace engine {
class ComponentRegistry;
class ComponentType;
struct FieldDescription;
}  // namespace engine

namespace app {

struct WatchProbe;

// One --watch: "PATH" follows an object's placement; "PATH:Component.key" one value of one of
// its components, a registered designer field or a probe of engine state (WatchProbes.h);
// "PATH:Component" all of those of the component. The component is the object's first one of
// the registered type named or of a registered type derived from it.
class Watch {
public:
    // Checks the component and the key against `registry`, which must outlive the watch. None,
    // with a message in `error`, for a bad path, an unknown component type (the message lists
    // the types) or a key the type does not have (the message lists its keys).
    static std::optional<Watch> Parse(std::string_view spec,
                                      const engine::ComponentRegistry& registry,
                                      std::string& error);

    // As given.
    const std::string& spec() const { return spec_; }
    const ObjectPath& path() const { return path_; }
    // "Light.intensity", "Light", or empty for a watch of the object itself.
    const std::string& target() const { return target_; }
    bool watchesObject() const { return type_ == nullptr; }

    // The watched value now, for a watch with a target: the key's value, or for a whole
    // component its keys' values as members in the order of the key list. None when the object
    // is not there or has no such component.
    std::optional<WatchValue> Read() const;

private:
    explicit Watch(ObjectPath path) : path_(std::move(path)) {}

    ObjectPath path_;
    std::string spec_;
    std::string target_;
    const engine::ComponentRegistry* registry_ = nullptr;
    const engine::ComponentType* type_ = nullptr;
    // At most one of the two; neither for a whole component.
    const engine::FieldDescription* field_ = nullptr;
    const WatchProbe* probe_ = nullptr;
};

}  // namespace app
