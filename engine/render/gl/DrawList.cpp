#include "engine/render/gl/DrawList.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/geometry/Mesh.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/render/BlobShadow.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/TextMesh.h"

#include <algorithm>
#include <tuple>

namespace engine::gl {
namespace {

// The world box around a local box moved by `model`: the centre moves, the half sizes add up
// along each world axis (cheaper than moving the eight corners).
Bounds WorldBounds(const Bounds& local, const Mat4& model) {
    const glm::mat3 linear(model);
    const glm::mat3 reach(glm::abs(linear[0]), glm::abs(linear[1]), glm::abs(linear[2]));
    Bounds out;
    out.center = Vec3(model * Vec4(local.center, 1.0f));
    out.extents = reach * local.extents;
    return out;
}

bool IsTransparent(const Material& material) {
    const Shader::Kind kind = material.shader()->kind();
    return kind == Shader::Kind::AlphaBlended || kind == Shader::Kind::AlphaMask ||
           material.color().a < 1.0f;
}

// By instance ids rather than addresses, so that coplanar surfaces draw in the same order in
// every run.
bool DrawsBefore(const SurfaceDraw& a, const SurfaceDraw& b) {
    return std::make_tuple(a.kind, a.material->InstanceId(), a.mesh->InstanceId(), a.subMesh,
                           a.mirrored, a.order) < std::make_tuple(b.kind, b.material->InstanceId(),
                                                                  b.mesh->InstanceId(), b.subMesh,
                                                                  b.mirrored, b.order);
}

bool FartherFirst(const SurfaceDraw& a, const SurfaceDraw& b) {
    return a.distance != b.distance ? a.distance > b.distance : a.order < b.order;
}

}  // namespace

void DrawList::Gather(const Camera& camera) {
    cullingMask_ = camera.cullingMask;
    frustum_ = camera.FrustumPlanes();
    eye_ = camera.transform()->position();
    opaque_.clear();
    transparent_.clear();
    shadows_.clear();
    placedSystems_.clear();
    particleSystems_.clear();
    lights_.clear();
    texts_.clear();
    renderers_ = 0;
    order_ = 0;
    for (const Transform* root : Runtime::Current().ActiveScene().roots()) {
        Visit(*root);
    }
    SplitAndSort();
}

DrawList::Role DrawList::RoleOf(const Component& component) {
    const std::type_info* type = &typeid(component);
    for (const auto& [known, role] : roles_) {
        if (known == type) {
            return role;
        }
    }
    Role role = Role::None;
    if (dynamic_cast<const MeshFilter*>(&component)) {
        role = Role::MeshFilter;
    } else if (dynamic_cast<const MeshRenderer*>(&component)) {
        role = Role::MeshRenderer;
    } else if (dynamic_cast<const BlobShadow*>(&component)) {
        role = Role::BlobShadow;
    } else if (dynamic_cast<const ParticleSystem*>(&component)) {
        role = Role::Particles;
    } else if (dynamic_cast<const Light*>(&component)) {
        role = Role::Light;
    } else if (dynamic_cast<const TextMesh*>(&component)) {
        role = Role::Text;
    }
    roles_.emplace_back(type, role);
    return role;
}

void DrawList::Visit(const Transform& transform) {
    const GameObject& object = *transform.gameObject();
    if (!object.activeInHierarchy()) {
        return;
    }
    const bool seen = (cullingMask_ & (1 << object.layer())) != 0;
    const Component* filter = nullptr;
    const Component* renderer = nullptr;
    for (const auto& owned : object.components()) {
        const Component& component = *owned;
        if (&component == &transform) {
            continue;
        }
        const Role role = RoleOf(component);
        // A filter only hands over its mesh; being switched off does not hide it.
        if (role != Role::MeshFilter && !component.enabled()) {
            continue;
        }
        switch (role) {
            case Role::None:
                break;
            case Role::MeshFilter:
                filter = &component;
                break;
            case Role::MeshRenderer:
                renderer = &component;
                break;
            case Role::BlobShadow:
                if (seen) {
                    shadows_.push_back(static_cast<const BlobShadow*>(&component));
                }
                break;
            case Role::Particles: {
                const auto& system = static_cast<const ParticleSystem&>(component);
                if (seen && system.particleCount() > 0) {
                    const float distance = glm::distance(eye_, transform.position());
                    placedSystems_.push_back({distance, order_++, &system});
                }
                break;
            }
            case Role::Text:
                if (seen) {
                    texts_.push_back(static_cast<const TextMesh*>(&component));
                }
                break;
            case Role::Light: {
                const auto& light = static_cast<const Light&>(component);
                if (light.type == Light::Type::Directional &&
                    static_cast<int>(lights_.size()) < kMaxLights) {
                    lights_.push_back(&light);
                }
                break;
            }
        }
    }
    // The filter gives the mesh whichever of the two comes first on the object.
    if (seen && renderer != nullptr && filter != nullptr) {
        AddRenderer(*renderer, *filter);
    }
    for (const Transform* child : transform.children()) {
        Visit(*child);
    }
}

void DrawList::AddRenderer(const Component& component, const Component& filter) {
    const auto& renderer = static_cast<const MeshRenderer&>(component);
    const Mesh* mesh = static_cast<const MeshFilter&>(filter).sharedMesh();
    if (mesh == nullptr || mesh->vertices().empty()) {
        return;
    }
    const Mat4& model = renderer.transform()->localToWorldMatrix();
    const Bounds bounds = WorldBounds(mesh->bounds(), model);
    if (!Camera::IsVisible(bounds, frustum_)) {
        return;
    }
    const float distance = glm::distance(eye_, bounds.center);
    const bool mirrored = glm::determinant(glm::mat3(model)) < 0.0f;
    bool drawn = false;
    for (int subMesh = 0; subMesh < mesh->subMeshCount(); ++subMesh) {
        const Material* material = renderer.SharedMaterialFor(subMesh);
        if (material == nullptr) {
            continue;
        }
        opaque_.push_back({mesh, material, &model, material->shader()->kind(), subMesh, mirrored,
                           distance, order_++});
        drawn = true;
    }
    renderers_ += drawn ? 1 : 0;
}

void DrawList::SplitAndSort() {
    std::sort(opaque_.begin(), opaque_.end(), DrawsBefore);
    // Draws of one material are neighbours now, so the material is asked once per run.
    std::size_t kept = 0;
    for (std::size_t run = 0; run < opaque_.size();) {
        const Material* material = opaque_[run].material;
        std::size_t end = run;
        while (end < opaque_.size() && opaque_[end].material == material) {
            ++end;
        }
        if (IsTransparent(*material)) {
            transparent_.insert(transparent_.end(), opaque_.begin() + static_cast<long>(run),
                                opaque_.begin() + static_cast<long>(end));
        } else {
            if (kept != run) {
                std::move(opaque_.begin() + static_cast<long>(run),
                          opaque_.begin() + static_cast<long>(end),
                          opaque_.begin() + static_cast<long>(kept));
            }
            kept += end - run;
        }
        run = end;
    }
    opaque_.resize(kept);
    std::sort(transparent_.begin(), transparent_.end(), FartherFirst);

    std::sort(placedSystems_.begin(), placedSystems_.end(), [](const auto& a, const auto& b) {
        return a.distance != b.distance ? a.distance > b.distance : a.order < b.order;
    });
    for (const PlacedSystem& placed : placedSystems_) {
        particleSystems_.push_back(placed.system);
    }
}

}  // namespace engine::gl
