/*
 * Resolves a watch spec once and then reads the value it names as often as asked. Parse splits the
 * text into path, component type and key, looks the type and key up in the registry and keeps
 * pointers to what it found, so Read does no lookup for a single key. Read finds the object and
 * its component afresh on each call, since either may come and go between frames. KeysOf decides
 * the key list for whole-component reads and for Parse's error message alike, so the two agree.
 */
#include "app/Watch.h"

#include "app/WatchProbes.h"
#include "engine/core/GameObject.h"
#include "engine/reflect/ComponentRegistry.h"

#include <algorithm>

namespace app {
namespace {

// What a whole-component watch shows, in order: the designer fields (the base-most type's
// first), then the probes whose keys no field has.
struct Keys {
    std::vector<const engine::FieldDescription*> fields;
    std::vector<const WatchProbe*> probes;
};

Keys KeysOf(const engine::ComponentType& type) {
    Keys keys{type.AllFields(), {}};
    for (const WatchProbe* probe : ProbesOf(type)) {
        // A field hides a probe of the same key, the same choice Parse makes for a single key.
        if (!type.FindField(probe->key)) {
            keys.probes.push_back(probe);
        }
    }
    return keys;
}

std::string Join(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& name : names) {
        out += (out.empty() ? "" : ", ") + name;
    }
    return out;
}

std::string KeyList(const engine::ComponentType& type) {
    const Keys keys = KeysOf(type);
    std::vector<std::string> names;
    for (const engine::FieldDescription* field : keys.fields) {
        names.push_back(field->name);
    }
    for (const WatchProbe* probe : keys.probes) {
        names.push_back(probe->key);
    }
    return names.empty() ? type.name() + " has none" : "its keys: " + Join(names);
}

std::string TypeList(const engine::ComponentRegistry& registry) {
    std::vector<std::string> names;
    for (const engine::ComponentType* type : registry.Types()) {
        names.push_back(type->name());
    }
    // Sorted, so the message does not hang on the order in which the registry holds its types.
    std::sort(names.begin(), names.end());
    return Join(names);
}

}  // namespace

std::optional<Watch> Watch::Parse(std::string_view spec, const engine::ComponentRegistry& registry,
                                  std::string& error) {
    // Component names hold no ':', object names may.
    const std::size_t colon = spec.rfind(':');
    // Without a colon this is substr(0, npos), the whole spec. 'A:B:Light.intensity' splits at the
    // last colon into the path 'A:B' and the target 'Light.intensity'.
    const std::string_view pathText = spec.substr(0, colon);
    auto refuse = [&](const std::string& reason) {
        error = "cannot watch '" + std::string(spec) + "': " + reason;
        return std::nullopt;
    };
    std::string pathError;
    std::optional<ObjectPath> path = ObjectPath::Parse(pathText, pathError);
    if (!path) {
        return refuse(pathError);
    }
    Watch watch(std::move(*path));
    watch.spec_ = std::string(spec);
    if (colon == std::string_view::npos) {
        return watch;
    }
    watch.registry_ = &registry;
    watch.target_ = std::string(spec.substr(colon + 1));
    const std::string_view target = watch.target_;
    // Only the first dot splits, because keys may hold dots themselves: 'Renderer.material.color'
    // gives the type 'Renderer' and the key 'material.color'.
    const std::size_t dot = target.find('.');
    const std::string typeName(target.substr(0, dot));
    if (typeName.empty()) {
        return refuse("name a component after ':', as in " + std::string(pathText) + ":Light or " +
                      std::string(pathText) + ":Light.intensity");
    }
    watch.type_ = registry.Find(typeName);
    if (!watch.type_) {
        return refuse("no component type '" + typeName + "'; the types: " + TypeList(registry));
    }
    if (dot == std::string_view::npos) {
        return watch;
    }
    const std::string_view key = target.substr(dot + 1);
    watch.field_ = watch.type_->FindField(key);
    watch.probe_ = watch.field_ ? nullptr : FindProbe(*watch.type_, key);
    if (!watch.field_ && !watch.probe_) {
        return refuse(typeName + " has no key '" + std::string(key) + "'; " +
                      KeyList(*watch.type_));
    }
    return watch;
}

std::optional<WatchValue> Watch::Read() const {
    if (!type_) {
        return std::nullopt;
    }
    const engine::GameObject* object = path_.Find();
    if (!object) {
        return std::nullopt;
    }
    const engine::Component* component = nullptr;
    for (const auto& candidate : object->components()) {
        const engine::Component& held = *candidate;
        // The lookup goes by the component's dynamic type, so one whose exact type is unregistered
        // is passed over, even if a base of it is registered.
        const engine::ComponentType* type = registry_->Find(std::type_index(typeid(held)));
        if (type && type->IsA(*type_)) {
            component = &held;
            break;
        }
    }
    if (!component) {
        return std::nullopt;
    }
    if (field_) {
        return FromField(field_->get(*component), *field_);
    }
    if (probe_) {
        return probe_->read(*component);
    }
    // Neither field nor probe means the whole component. The keys come from the type named in the
    // spec, so a derived component shows just the named type's keys.
    const Keys keys = KeysOf(*type_);
    WatchValue::Members members;
    for (const engine::FieldDescription* field : keys.fields) {
        members.push_back({field->name, FromField(field->get(*component), *field)});
    }
    for (const WatchProbe* probe : keys.probes) {
        members.push_back({probe->key, probe->read(*component)});
    }
    return WatchValue{std::move(members)};
}

}  // namespace app
