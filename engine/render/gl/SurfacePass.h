#pragma once

#include "engine/math/Color.h"
#include "engine/math/Math.h"
#include "engine/render/RenderStats.h"
#include "engine/render/gl/BoneTable.h"
#include "engine/render/gl/DrawList.h"
#include "engine/render/gl/Fog.h"
#include "engine/render/gl/ShaderProgram.h"
#include "engine/render/gl/StreamBuffer.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Material;
}

namespace engine::gl {

class MeshCache;
class TextureCache;
struct GpuMesh;

// Draws the mesh submeshes of a DrawList with their materials' shaders: "Standard" lit by the
// directional lights plus the ambient light, with the material's rim light and emission (meshes
// without normals unlit, emission still added), "Unlit/Color",
// "Unlit/Texture" and "Mobile/Particles/Alpha Blended" unlit, "Custom/AlphaMaskShader" from its
// _MainTex (tiled and offset), _Mask (at the mesh's own uvs) and _BaseColor. Every run of equal
// mesh, submesh and material is one instanced call, the world matrices streamed per instance.
// Opaque surfaces write an alpha of one; transparent ones blend over what is drawn (rgb by source
// alpha, alpha by the "over" rule) without writing depth. Every shader fades toward the camera's
// fog colour with distance (see Fog). Skinned draws (SkinnedMeshRenderer) run the same shaders
// with each vertex placed by its bone's matrix, fetched from the frame's BoneTable, so a crowd
// of skinned figures costs one call per mesh, submesh and material too.
class SurfacePass {
public:
    struct Lighting {
        Color ambient;
        int count = 0;
        std::array<Vec3, DrawList::kMaxLights> directions{};
        std::array<Vec3, DrawList::kMaxLights> colors{};  // colour times intensity
    };

    static std::unique_ptr<SurfacePass> Create(std::string& error);
    SurfacePass(const SurfacePass&) = delete;
    SurfacePass& operator=(const SurfacePass&) = delete;

    // Forms the batches of both lists of `list` and streams their instance data; once per frame,
    // before either Draw.
    void Prepare(const DrawList& list, MeshCache& meshes, const Mat4& viewProjection,
                 const Lighting& lighting, const Fog& fog);
    // Depth test and writes on, blending off.
    void DrawOpaque(TextureCache& textures, RenderStats& stats);
    // Leaves depth writes off and blending on.
    void DrawTransparent(TextureCache& textures, RenderStats& stats);

private:
    // "Unlit/Texture" and "Mobile/Particles/Alpha Blended" shade alike and share one program.
    // Lit materials without a main texture skip sampling, which software rasterisers feel.
    enum Variant { kLit, kLitUntextured, kUnlitColor, kUnlitTexture, kAlphaMask, kVariantCount };

    struct Program {
        ShaderProgram program;
        GLint viewProjection = -1;
        GLint color = -1;
        GLint mainTexture = -1;
        GLint mask = -1;
        GLint tilingOffset = -1;
        GLint opaque = -1;
        GLint ambient = -1;
        GLint lightCount = -1;
        GLint lightDirections = -1;
        GLint lightColors = -1;
        GLint emission = -1;
        GLint rim = -1;
        FogUniforms fog;
    };

    struct Batch {
        const GpuMesh* mesh = nullptr;
        const Material* material = nullptr;
        Variant variant = kLit;
        int subMesh = 0;
        bool mirrored = false;
        bool skinned = false;
        // Into the world matrices, or for a skinned batch into the first bones.
        int firstInstance = 0;
        int instanceCount = 0;
    };

    SurfacePass() = default;
    void AddBatches(const std::vector<SurfaceDraw>& draws, MeshCache& meshes,
                    std::vector<Batch>& batches);
    void DrawBatches(const std::vector<Batch>& batches, bool opaque, TextureCache& textures,
                     RenderStats& stats);

    // Each variant, then each variant skinned.
    std::array<Program, 2 * kVariantCount> programs_;
    StreamBuffer instanceBuffer_;
    std::vector<Mat4> instances_;
    StreamBuffer boneInstanceBuffer_;
    std::vector<float> firstBones_;
    BoneTable bones_;
    std::vector<Batch> opaqueBatches_;
    std::vector<Batch> transparentBatches_;
};

}  // namespace engine::gl
