/*
 * Holds the table of engine values a trace can read and finds entries in it by component type and
 * key. Probe wraps a typed reader so that it takes a plain Component, and the helpers above the
 * table handle animators and materials, where there may be nothing to read. FindProbe and ProbesOf
 * both walk a type's base chain and compare it with the table, so a probe for a base type serves
 * derived types too. Both hand out pointers into the one static table.
 */
#include "app/WatchProbes.h"

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Transform.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/ComponentRegistry.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"

#include <set>

namespace app {
namespace {

// The cast is unchecked, so a caller must pass a component that is a T; Watch::Read ensures this
// by testing IsA first.
template <class T, class Read>
WatchProbe Probe(std::string key, Read read) {
    return {std::type_index(typeid(T)), std::move(key), [read](const engine::Component& component) {
                return read(static_cast<const T&>(component));
            }};
}

WatchValue AnimatorState(const engine::Animator& animator) {
    const engine::AnimatorController* controller = animator.controller();
    if (!controller) {
        return {};
    }
    const engine::AnimatorStateInfo info = animator.GetCurrentAnimatorStateInfo(0);
    // The name is found by testing the controller's states in order; if none matches, the value is
    // empty.
    for (const engine::AnimatorState& state : controller->states) {
        if (info.IsName(state.name)) {
            return {state.name};
        }
    }
    return {};
}

// Triggers are left out: the animator offers no read of them.
WatchValue AnimatorParameters(const engine::Animator& animator) {
    WatchValue::Members members;
    const engine::AnimatorController* controller = animator.controller();
    if (!controller) {
        // An empty member list rather than an empty value, so the kind stays the same when a
        // controller appears later.
        return {std::move(members)};
    }
    std::set<std::string_view> seen;
    for (const engine::AnimatorParameter& parameter : controller->parameters) {
        // The animator plays a snapshot of the controller, which may have changed since.
        const auto type = animator.ParameterType(parameter.name);
        // The type test comes first, so a name the animator does not know is never marked as seen.
        // Of two parameters with one name, the first is kept.
        if (!type || !seen.insert(parameter.name).second) {
            continue;
        }
        switch (*type) {
            case engine::AnimatorParameterType::Bool:
                members.push_back({parameter.name, WatchValue{animator.GetBool(parameter.name)}});
                break;
            case engine::AnimatorParameterType::Float:
                members.push_back({parameter.name, WatchValue{animator.GetFloat(parameter.name)}});
                break;
            case engine::AnimatorParameterType::Int:
                members.push_back(
                    {parameter.name, WatchValue{animator.GetInteger(parameter.name)}});
                break;
            case engine::AnimatorParameterType::Trigger:
                break;
        }
    }
    return {std::move(members)};
}

// The shared material, which is the object's own instance once one was made; asking for
// material() here would make one.
template <class Read>
WatchValue FromMaterial(const engine::Renderer& renderer, Read read) {
    const engine::Material* material = renderer.sharedMaterial();
    // No material gives the empty value, which WatchLifetime accepts beside any kind.
    return material ? WatchValue{read(*material)} : WatchValue{};
}

}  // namespace

const std::vector<WatchProbe>& WatchProbes() {
    using namespace engine;
    // Built on the first call and never changed after, which keeps the pointers that watches store
    // valid.
    static const std::vector<WatchProbe> probes = {
        Probe<Transform>("localScale",
                         [](const Transform& t) { return WatchValue{t.localScale()}; }),
        Probe<Rigidbody>("velocity", [](const Rigidbody& b) { return WatchValue{b.velocity()}; }),
        Probe<Animator>("state", AnimatorState),
        Probe<Animator>("parameters", AnimatorParameters),
        Probe<AudioSource>("isPlaying",
                           [](const AudioSource& s) { return WatchValue{s.isPlaying()}; }),
        Probe<ParticleSystem>("isPlaying",
                              [](const ParticleSystem& p) { return WatchValue{p.isPlaying()}; }),
        Probe<ParticleSystem>("isEmitting",
                              [](const ParticleSystem& p) { return WatchValue{p.isEmitting()}; }),
        Probe<Renderer>("material.color",
                        [](const Renderer& r) {
                            return FromMaterial(
                                r, [](const Material& m) { return m.color().ToVec4(); });
                        }),
        Probe<Renderer>("material.mainTextureScale",
                        [](const Renderer& r) {
                            return FromMaterial(
                                r, [](const Material& m) { return m.mainTextureScale(); });
                        }),
    };
    return probes;
}

const WatchProbe* FindProbe(const engine::ComponentType& type, std::string_view key) {
    // From the type itself toward its bases, so the most derived type's probe wins if two levels
    // share a key.
    for (const engine::ComponentType* at = &type; at; at = at->base()) {
        for (const WatchProbe& probe : WatchProbes()) {
            if (probe.type == at->type() && probe.key == key) {
                return &probe;
            }
        }
    }
    return nullptr;
}

std::vector<const WatchProbe*> ProbesOf(const engine::ComponentType& type) {
    std::vector<const engine::ComponentType*> lineage;
    for (const engine::ComponentType* at = &type; at; at = at->base()) {
        lineage.push_back(at);
    }
    // The chain was gathered from derived to base, so it is read backwards; probes of one type
    // keep their table order, as with ParticleSystem's isPlaying before isEmitting.
    std::vector<const WatchProbe*> found;
    for (auto at = lineage.rbegin(); at != lineage.rend(); ++at) {
        for (const WatchProbe& probe : WatchProbes()) {
            if (probe.type == (*at)->type()) {
                found.push_back(&probe);
            }
        }
    }
    return found;
}

}  // namespace app
