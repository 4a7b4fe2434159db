/*
 * Keeps a texture's proportions on a scaled mesh by setting the main texture scale on a working
 * material. Start, or a later Update while set-up has not succeeded, runs Initialize, which puts
 * that material on the renderer. From then on Update recomputes the tiling when the transform has
 * changed. UpdateTiling first checks that the renderer still uses the working material; if not, it
 * puts the original back and ends the tiling. Destruction also restores the original.
 */
#include "game/course/AutoTiling.h"

#include "engine/core/GameObject.h"
#include "engine/geometry/Mesh.h"
#include "engine/reflect/ComponentRegistry.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"

#include <cmath>
#include <string_view>

namespace game {

namespace {

constexpr std::string_view kCloneSuffix = "_clone";

bool EndsWith(std::string_view text, std::string_view suffix) {
    // The size test comes first, since the subtraction would wrap around for a text shorter than
    // the suffix.
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

}  // namespace

using Axis = AutoTiling::RepeatAxis;

engine::Renderer* AutoTiling::Renderer() {
    // Looked up on first use and kept; an empty reference is looked up again on the next call.
    if (!_renderer) {
        _renderer = GetComponent<engine::Renderer>();
    }
    return _renderer.get();
}

engine::MeshFilter* AutoTiling::MeshFilter() {
    if (!_meshFilter) {
        _meshFilter = GetComponent<engine::MeshFilter>();
    }
    return _meshFilter.get();
}

void AutoTiling::UpdateMaterial(engine::Material* material) {
    if (engine::Renderer* renderer = Renderer()) {
        renderer->SetSharedMaterial(material);
    }
    UpdateTiling();
}

void AutoTiling::Start() {
    engine::Component::Start();
    Initialize();
}

void AutoTiling::Update() {
    engine::Component::Update();
    if (!_isInitialized) {
        engine::Renderer* renderer = Renderer();
        // Tries the set-up again in case Start found no renderer or no material; a renderer marked
        // NotEditable is left alone.
        if (renderer && !HasFlag(renderer->hideFlags(), engine::HideFlags::NotEditable)) {
            Initialize();
        }
        return;
    }
    if (transform()->hasChanged()) {
        UpdateTiling();
        // Clearing the flag keeps the tiling from being recomputed on frames in which the
        // transform stays put.
        transform()->SetHasChanged(false);
    }
}

void AutoTiling::OnValidate() {
    engine::Component::OnValidate();
    // Has no effect before the set-up, because UpdateTiling returns while _isInitialized is false.
    UpdateTiling();
}

void AutoTiling::OnDestroy() {
    engine::Component::OnDestroy();
    if (_isInitialized) {
        ResetMaterial();
    }
}

void AutoTiling::Initialize() {
    engine::Renderer* renderer = Renderer();
    // Returning here without a renderer or material records nothing, so a later call can still
    // succeed.
    if (_isInitialized || _material || !renderer || !renderer->sharedMaterial()) {
        return;
    }
    engine::Material* source = renderer->sharedMaterial();
    // Kept so that ResetMaterial can undo the swap. A material whose name already ends in the
    // suffix is used as it is, not copied again; the original and the working material are then
    // the same object.
    _originalMaterial = source;
    _material =
        EndsWith(source->name(), kCloneSuffix) ? source : engine::Material::CreateCopy(*source);
    _material->SetHideFlags(engine::HideFlags::NotEditable);
    renderer->SetSharedMaterial(_material.get());
    _isInitialized = true;
}

void AutoTiling::ResetMaterial() {
    if (engine::Renderer* renderer = Renderer(); renderer && _originalMaterial) {
        renderer->SetSharedMaterial(_originalMaterial.get());
    }
}

void AutoTiling::UpdateTiling() {
    engine::MeshFilter* filter = MeshFilter();
    if (!_isInitialized || !_material || !filter || !filter->sharedMesh()) {
        return;
    }
    if (engine::Renderer* renderer = Renderer();
        renderer && renderer->sharedMaterial() != _material.get()) {
        // The working copy made earlier stays, so Initialize never runs again: tiling is off.
        ResetMaterial();
        _isInitialized = false;
        return;
    }
    const engine::Texture* texture = _material->mainTexture();
    // Width and height both serve as divisors below.
    if (!texture || texture->width() <= 0 || texture->height() <= 0) {
        return;
    }
    const float w = static_cast<float>(texture->width());
    const float h = static_cast<float>(texture->height());
    // Mesh bounds do not include the object's scale, so it is multiplied in here; a parent's scale
    // does not enter.
    const engine::Vec3 size = filter->sharedMesh()->bounds().size() * transform()->localScale();
    // Each ratio is the repeat count on one axis that keeps the texture undistorted when the other
    // axis has one repeat. For a size of 4 by 1 by 2 and a square texture, alongX is 4 / 2 = 2,
    // alongY is 1 / 4 = 0.25 and alongZ is 2 / 4 = 0.5.
    const float alongX = (size.x * h) / (size.z * w);  // repeats along X per one across Z
    const float alongY = (size.y * w) / (size.x * h);
    const float alongZ = (size.z * w) / (size.x * h);
    engine::Vec2 tiling{1.0f, 1.0f};
    switch (repeatAxis) {
        case Axis::X:
            tiling = {alongX, 1.0f};
            break;
        case Axis::Y:
            tiling = {1.0f, alongY};
            break;
        case Axis::Z:
            tiling = {1.0f, alongZ};
            break;
        case Axis::XZ_RepeatedX:
            if (repeatCount <= 0.0f) {
                return;
            }
            // The count fixes X and Z follows: a count of 6 with alongZ 0.5 gives (6, 3).
            tiling = {repeatCount, repeatCount * alongZ};
            break;
        case Axis::XZ_RepeatedZ:
            if (repeatCount <= 0.0f) {
                return;
            }
            // The count fixes Z and X follows: a count of 3 with alongX 2 gives (6, 3).
            tiling = {repeatCount * alongX, repeatCount};
            break;
    }
    // A mesh with no extent along a divisor axis makes the ratio infinite or NaN; the material
    // then keeps its previous scale.
    if (std::isfinite(tiling.x) && std::isfinite(tiling.y)) {
        _material->SetMainTextureScale(tiling);
    }
}

void RegisterAutoTiling(engine::ComponentRegistry& registry) {
    registry.AddEnum<Axis>("AutoTiling.RepeatAxis", {{"X", Axis::X},
                                                     {"Y", Axis::Y},
                                                     {"Z", Axis::Z},
                                                     {"XZ_RepeatedX", Axis::XZ_RepeatedX},
                                                     {"XZ_RepeatedZ", Axis::XZ_RepeatedZ}});
    registry.Add<AutoTiling>("AutoTiling")
        .Field("repeatAxis", &AutoTiling::repeatAxis,
               "along which axis the texture repeats to keep its proportions")
        .Field("repeatCount", &AutoTiling::repeatCount,
               "repeats for the XZ rules; 0 or less leaves the tiling as it was")
        .Range(-10000, 10000)
        .Requires<engine::MeshFilter>()
        .Requires<engine::Renderer>();
}

}  // namespace game
