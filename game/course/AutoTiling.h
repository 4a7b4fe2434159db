#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"

#include <cstdint>

namespace engine {
class ComponentRegistry;
class Material;
class MeshFilter;
class Renderer;
}  // namespace engine

namespace game {

// Keeps the main texture of a stretched mesh (a wall, a floor, a track piece scaled up in a
// stage) at its natural proportions: the object gets a working copy of its material whose
// main-texture tiling follows the mesh's local size × the object's local scale and the texture's
// pixel aspect, so the texture repeats along the stretched axis instead of stretching.
//
// At Start the renderer's material becomes the source and a copy of it (with the source's name)
// the working copy; a material named "..._clone" is used as it is. The tiling is set on the first
// frame and again in every frame after the object's transform changed; a frame without a change
// does no work. Replacing the renderer's material from outside makes the next tiling step put the
// source back and stop tiling for good; destroying the component puts the source back too.
//
// Needs a MeshFilter and a renderer on its object. Without a main texture, or where a formula
// would divide by zero, the tiling is left as it was.
class AutoTiling : public engine::Component {
public:
    enum class RepeatAxis : std::int32_t {
        X = 0,
        Y = 1,
        Z = 2,
        XZ_RepeatedX = 3,
        XZ_RepeatedZ = 4,
    };

    // X: once across Z, repeated along X; Y and Z: once across X, repeated along Y or Z; the XZ
    // rules: `repeatCount` times along one axis, the other from the aspect.
    RepeatAxis repeatAxis = RepeatAxis::X;
    // Repeats of the XZ rules; a count of 0 or less leaves their tiling as it was.
    float repeatCount = 1.0f;

    bool IsInitialized() const { return _isInitialized; }
    // The copy that carries the tiling; none before Start.
    engine::Material* WorkingMaterial() const { return _material.get(); }

    // Puts `material` on the renderer, then tiles; any material but the working copy ends tiling.
    void UpdateMaterial(engine::Material* material);

    void Start() override;
    void Update() override;
    void OnValidate() override;
    void OnDestroy() override;

private:
    engine::Renderer* Renderer();
    engine::MeshFilter* MeshFilter();
    void Initialize();
    void UpdateTiling();
    void ResetMaterial();

    engine::Ref<engine::Renderer> _renderer;
    engine::Ref<engine::MeshFilter> _meshFilter;
    engine::Ref<engine::Material> _material;
    engine::Ref<engine::Material> _originalMaterial;
    bool _isInitialized = false;
};

// Registers the RepeatAxis names and AutoTiling (which needs a MeshFilter and a Renderer).
void RegisterAutoTiling(engine::ComponentRegistry& registry);

}  // namespace game
