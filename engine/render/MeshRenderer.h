#pragma once

#include "engine/render/Renderer.h"

namespace engine {

class ComponentRegistry;

// Draws the mesh of the MeshFilter on the same object with the renderer's material.
class MeshRenderer : public Renderer {
public:
    // The filter's mesh bounds in world space; a point at the object's position without a mesh.
    Bounds bounds() const override;
};

// Registers MeshRenderer (under Renderer) for stage files.
void RegisterMeshRenderer(ComponentRegistry& registry);

}  // namespace engine
