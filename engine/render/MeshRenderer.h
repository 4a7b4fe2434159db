#pragma once

#include "engine/render/Renderer.h"

namespace engine {

class ComponentRegistry;
class MeshFilter;

// Draws the mesh of the MeshFilter on the same object with the renderer's material.
class MeshRenderer : public Renderer {
public:
    MeshRenderer() : Renderer(Kind::Mesh) {}

    // The first MeshFilter on the object, or none; remembered until that filter goes, so a frame
    // does not search the object's components for it.
    const MeshFilter* filter() const;
    // The filter's mesh bounds in world space; a point at the object's position without a mesh.
    Bounds bounds() const override;

private:
    mutable Ref<MeshFilter> filter_;
};

// The world box around a local box moved by `model`: the centre moves, the half sizes add up along
// each world axis. The same box as TransformBounds, at a third of its cost.
Bounds WorldBounds(const Bounds& local, const Mat4& model);

// Registers MeshRenderer (under Renderer) for stage files.
void RegisterMeshRenderer(ComponentRegistry& registry);

}  // namespace engine
