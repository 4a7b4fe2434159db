/*
 * Draws the meshes of a draw list, merging neighbouring draws that share mesh, submesh and
 * material into instanced batches. Create compiles each shader variant twice, unskinned and
 * skinned. Prepare must run before the draw calls of a frame: it fills the batch lists, uploads
 * the instance data and sets the per-frame uniforms in every program. DrawOpaque and
 * DrawTransparent then set depth and blend state and hand their list to DrawBatches, which picks
 * the program, applies the material and points the attributes at each batch's part of the shared
 * buffers.
 */
#include "engine/render/gl/SurfacePass.h"

#include "engine/render/Material.h"
#include "engine/render/gl/MeshCache.h"
#include "engine/render/gl/TextureCache.h"

#include <glm/gtc/type_ptr.hpp>

#include <cstdint>
#include <string>
#include <tuple>

namespace engine::gl {
namespace {

// The world matrix of each instance takes four attribute slots after the mesh's own; a skinned
// instance's first bone one slot after the mesh's bone index.
constexpr GLuint kModelAttribute = 3;
constexpr GLuint kFirstBoneAttribute = 8;

// Unskinned instances bring their world matrix as an attribute; skinned ones look it up in a
// texture. With first bone 10, bone 2 and a texture 32 texels wide, the matrix starts at texel (10
// + 2) * 3 = 36, which is column 4 of row 1. Wrapping each of the three texels separately lets a
// matrix run over the end of a row. The half added before each int() rounds to nearest, and the
// transpose is needed because mat4() takes columns while the texels hold rows.
constexpr const char* kVertexBody = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
#if defined(SKINNED)
layout(location = 7) in float aBone;
layout(location = 8) in float aFirstBone;
uniform highp sampler2D uBones;
// Three texels per bone hold the top rows of its world matrix (see BoneTable).
mat4 BoneMatrix() {
    int texel = (int(aFirstBone + 0.5) + int(aBone + 0.5)) * 3;
    int width = textureSize(uBones, 0).x;
    vec4 row0 = texelFetch(uBones, ivec2(texel % width, texel / width), 0);
    vec4 row1 = texelFetch(uBones, ivec2((texel + 1) % width, (texel + 1) / width), 0);
    vec4 row2 = texelFetch(uBones, ivec2((texel + 2) % width, (texel + 2) / width), 0);
    return transpose(mat4(row0, row1, row2, vec4(0.0, 0.0, 0.0, 1.0)));
}
#else
layout(location = 3) in mat4 aModel;
#endif
uniform mat4 uViewProjection;
out vec3 vNormal;
out vec2 vUv;
out vec3 vWorld;
void main() {
#if defined(SKINNED)
    mat4 model = BoneMatrix();
#else
    mat4 model = aModel;
#endif
    // The cofactor matrix is the inverse transpose scaled by the determinant, which normalize
    // removes; its sign keeps mirrored instances' normals facing out. Normalizing here keeps the
    // fragment shader's "no normals" test (a zero normal) apart from a small scale's short ones.
    mat3 m = mat3(model);
    mat3 cofactor = mat3(cross(m[1], m[2]), cross(m[2], m[0]), cross(m[0], m[1]));
    float handedness = dot(m[0], cofactor[0]) < 0.0 ? -1.0 : 1.0;
    vec3 normal = handedness * (cofactor * aNormal);
    vNormal = dot(normal, normal) > 0.0 ? normalize(normal) : vec3(0.0);
    vUv = aUv;
    vec4 world = model * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    gl_Position = uViewProjection * world;
}
)";

// The defines choose where the surface colour comes from: the uniform alone, the texture alone,
// their product, or the product with its alpha taken from the mask. The mask is sampled with the
// plain uvs, so tiling moves only the main texture. Emission is added even where a zero normal
// skips the lighting. With uOpaque at 1 the output alpha is at least 1 whatever the texture holds;
// at 0 the surface's own alpha passes through. FogAmount, uFogColor and uEye are not declared
// here, so the body must go through WithFog.
constexpr const char* kFragmentBody = R"(
in vec3 vNormal;
in vec2 vUv;
in vec3 vWorld;
uniform vec4 uColor;
uniform sampler2D uMainTex;
uniform sampler2D uMask;
uniform vec4 uTilingOffset;
uniform float uOpaque;
uniform vec3 uAmbient;
uniform int uLightCount;
uniform vec3 uLightDirection[4];
uniform vec3 uLightColor[4];
uniform vec3 uEmission;
uniform vec4 uRim;  // rgb times strength; power in w
out vec4 fragColor;
void main() {
#if defined(UNLIT_COLOR) || defined(UNTEXTURED)
    vec4 surface = uColor;
#else
    vec4 texel = texture(uMainTex, vUv * uTilingOffset.xy + uTilingOffset.zw);
#if defined(ALPHA_MASK)
    vec4 surface = vec4(texel.rgb * uColor.rgb, texture(uMask, vUv).a * uColor.a);
#elif defined(LIT)
    vec4 surface = uColor * texel;
#else
    vec4 surface = texel;
#endif
#endif
#if defined(LIT)
    if (dot(vNormal, vNormal) > 1e-12) {
        vec3 n = normalize(vNormal);
        vec3 light = uAmbient;
        for (int i = 0; i < uLightCount; ++i) {
            light += uLightColor[i] * max(dot(n, -uLightDirection[i]), 0.0);
        }
        // The rim lights the edges of the silhouette seen from the eye, whatever the sun does,
        // so a character reads against a road of a similar colour.
        float facing = max(dot(n, normalize(uEye - vWorld)), 0.0);
        surface.rgb = surface.rgb * light + uRim.rgb * pow(1.0 - facing, uRim.w);
    }
    surface.rgb += uEmission;
#endif
    surface.rgb = mix(surface.rgb, uFogColor, FogAmount(vWorld));
    fragColor = vec4(surface.rgb, max(surface.a, uOpaque));
}
)";

// Indexed by the Variant value, so the order must follow that enum; the size check in Create does
// not catch a swap. The untextured variant needs LIT as well, since UNTEXTURED only drops the
// texture lookup.
constexpr std::array<const char*, 5> kDefines{
    "#define LIT\n",        "#define LIT\n#define UNTEXTURED\n", "#define UNLIT_COLOR\n", "",
    "#define ALPHA_MASK\n",
};

// Emission and rim of a lit material; a colour never set adds nothing.
void SetLitExtras(GLint emissionUniform, GLint rimUniform, const Material& material) {
    const Color emission = material.HasColor(Material::kEmissionColor)
                               ? material.GetColor(Material::kEmissionColor)
                               : Color(0.0f, 0.0f, 0.0f, 0.0f);
    glUniform3f(emissionUniform, emission.r, emission.g, emission.b);
    const Color rim = material.HasColor(Material::kRimColor)
                          ? material.GetColor(Material::kRimColor)
                          : Color(0.0f, 0.0f, 0.0f, 0.0f);
    // Alpha acts as the rim's strength: red 1 with alpha 0.5 sends 0.5. A power of zero would make
    // the rim term 1 at nearly every angle and tint the whole surface instead of its edge, so
    // values not above zero fall back to the default.
    const float power = material.GetFloat(Material::kRimPower);
    glUniform4f(rimUniform, rim.r * rim.a, rim.g * rim.a, rim.b * rim.a,
                power > 0.0f ? power : Material::kDefaultRimPower);
}

// Tells whether two draws can share one instanced call. Mirrored draws need the opposite front
// face, and skinned draws read another instance buffer, so neither mixes with its counterpart.
// Only the sign of the first bone counts: 0 and 30 may share a batch, 0 and -1 may not. World
// matrices may differ, being instance data.
bool SameRun(const SurfaceDraw& a, const SurfaceDraw& b) {
    return std::tie(a.mesh, a.subMesh, a.material, a.mirrored) ==
               std::tie(b.mesh, b.subMesh, b.material, b.mirrored) &&
           (a.firstBone < 0) == (b.firstBone < 0);
}

}  // namespace

std::unique_ptr<SurfacePass> SurfacePass::Create(std::string& error) {
    std::unique_ptr<SurfacePass> pass(new SurfacePass());
    static_assert(kDefines.size() == kVariantCount);
    // The unskinned variants come first and the skinned ones follow in the same order, which
    // DrawBatches relies on. With five variants, index 7 is skinned and takes defines 7 % 5 = 2,
    // the unlit colour.
    for (std::size_t index = 0; index < pass->programs_.size(); ++index) {
        Program& p = pass->programs_[index];
        const bool skinned = index >= kVariantCount;
        const std::string defines =
            std::string(skinned ? "#define SKINNED\n" : "") + kDefines[index % kVariantCount];
        if (!p.program.Build(defines.c_str(), kVertexBody, WithFog(kFragmentBody), error)) {
            return nullptr;
        }
        p.viewProjection = p.program.Uniform("uViewProjection");
        p.color = p.program.Uniform("uColor");
        p.mainTexture = p.program.Uniform("uMainTex");
        p.mask = p.program.Uniform("uMask");
        p.tilingOffset = p.program.Uniform("uTilingOffset");
        p.opaque = p.program.Uniform("uOpaque");
        p.ambient = p.program.Uniform("uAmbient");
        p.lightCount = p.program.Uniform("uLightCount");
        p.lightDirections = p.program.Uniform("uLightDirection");
        p.lightColors = p.program.Uniform("uLightColor");
        p.emission = p.program.Uniform("uEmission");
        p.rim = p.program.Uniform("uRim");
        p.fog.Find(p.program);
        // Sampler units are stored in the program, so setting them once here is enough;
        // DrawBatches binds its textures to these same units.
        glUseProgram(p.program.id());
        glUniform1i(p.mainTexture, 0);
        glUniform1i(p.mask, 1);
        if (skinned) {
            glUniform1i(p.program.Uniform("uBones"), BoneTable::kUnitIndex);
        }
    }
    glUseProgram(0);
    return pass;
}

// Both lists append to the same instance arrays, so each array is uploaded once and a batch finds
// its part by its first index. The batches keep pointers to cached meshes and to materials, so
// these must outlive the draw calls, and the mesh cache must not be swept in between.
void SurfacePass::Prepare(const DrawList& list, MeshCache& meshes, const Mat4& viewProjection,
                          const Lighting& lighting, const Fog& fog) {
    instances_.clear();
    firstBones_.clear();
    opaqueBatches_.clear();
    transparentBatches_.clear();
    AddBatches(list.opaque(), meshes, opaqueBatches_);
    AddBatches(list.transparent(), meshes, transparentBatches_);
    instanceBuffer_.Upload(instances_.data(), instances_.size() * sizeof(Mat4));
    if (!firstBones_.empty()) {
        boneInstanceBuffer_.Upload(firstBones_.data(), firstBones_.size() * sizeof(float));
        bones_.Upload(list.boneMatrices());
    }

    // Uniform values belong to a program, so each one gets the frame's values, including those no
    // batch will use.
    for (Program& p : programs_) {
        glUseProgram(p.program.id());
        glUniformMatrix4fv(p.viewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
        glUniform3f(p.ambient, lighting.ambient.r, lighting.ambient.g, lighting.ambient.b);
        glUniform1i(p.lightCount, lighting.count);
        // The full arrays are sent whatever the count; the shader's loop stops at uLightCount.
        glUniform3fv(p.lightDirections, DrawList::kMaxLights,
                     glm::value_ptr(lighting.directions[0]));
        glUniform3fv(p.lightColors, DrawList::kMaxLights, glm::value_ptr(lighting.colors[0]));
        p.fog.Set(fog);
    }
}

// Only neighbours are merged, so the list's order survives, which blended surfaces depend on.
// Draws A A B A give three batches with counts 2, 1 and 1.
void SurfacePass::AddBatches(const std::vector<SurfaceDraw>& draws, MeshCache& meshes,
                             std::vector<Batch>& batches) {
    for (std::size_t i = 0; i < draws.size(); ++i) {
        const SurfaceDraw& draw = draws[i];
        if (i == 0 || !SameRun(draws[i - 1], draw)) {
            Variant variant = kLit;
            switch (draw.kind) {
                case Shader::Kind::Standard:
                    variant = draw.material->mainTexture() ? kLit : kLitUntextured;
                    break;
                case Shader::Kind::UnlitColor:
                    variant = kUnlitColor;
                    break;
                // These two kinds share a program; what sets them apart is the pass they are drawn
                // in, through blending and uOpaque.
                case Shader::Kind::UnlitTexture:
                case Shader::Kind::AlphaBlended:
                    variant = kUnlitTexture;
                    break;
                case Shader::Kind::AlphaMask:
                    variant = kAlphaMask;
                    break;
            }
            const bool skinned = draw.firstBone >= 0;
            // The first instance counts within the bone array for a skinned batch and within the
            // matrix array otherwise, and is taken before this draw is appended. The count starts
            // at 0 because the first draw is added below like the others.
            batches.push_back(
                {&meshes.Get(*draw.mesh), draw.material, variant, draw.subMesh, draw.mirrored,
                 skinned, static_cast<int>(skinned ? firstBones_.size() : instances_.size()), 0});
        }
        if (draw.firstBone >= 0) {
            // Exact as a float up to 2^24 bones, far beyond what the table holds.
            firstBones_.push_back(static_cast<float>(draw.firstBone));
        } else {
            instances_.push_back(*draw.model);
        }
        ++batches.back().instanceCount;
    }
}

void SurfacePass::DrawOpaque(TextureCache& textures, RenderStats& stats) {
    // Set in full, since other passes such as the particles leave depth writes off and blending
    // on.
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    DrawBatches(opaqueBatches_, true, textures, stats);
}

void SurfacePass::DrawTransparent(TextureCache& textures, RenderStats& stats) {
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that coverage builds up: 0.5 over 0.5 gives 0.5 + 0.5 * 0.5 =
    // 0.75, where the colour factors would give 0.5.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    DrawBatches(transparentBatches_, false, textures, stats);
}

// Remembers the program and material last applied and skips setting them again, so batches sorted
// by material cost fewer state changes. Front face, vertex array and instance attributes are set
// for each batch drawn.
void SurfacePass::DrawBatches(const std::vector<Batch>& batches, bool opaque,
                              TextureCache& textures, RenderStats& stats) {
    const Program* bound = nullptr;
    const Material* applied = nullptr;
    // Back faces are skipped, which halves what a software rasteriser does for closed meshes.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    for (const Batch& batch : batches) {
        const GpuMesh::SubMesh& range =
            batch.mesh->subMeshes[static_cast<std::size_t>(batch.subMesh)];
        if (range.indexCount == 0) {
            continue;
        }
        const Program& p = programs_[static_cast<std::size_t>(batch.variant) +
                                     (batch.skinned ? kVariantCount : 0)];
        if (&p != bound) {
            bound = &p;
            // The material's uniforms went to the previous program, so they must be sent again
            // even if the material stays the same.
            applied = nullptr;
            glUseProgram(p.program.id());
            glUniform1f(p.opaque, opaque ? 1.0f : 0.0f);
        }
        if (batch.material != applied) {
            applied = batch.material;
            const Material& material = *batch.material;
            const Color color =
                batch.variant == kAlphaMask ? material.GetColor("_BaseColor") : material.color();
            glUniform4f(p.color, color.r, color.g, color.b, color.a);
            SetLitExtras(p.emission, p.rim, material);
            const Texture* main = material.mainTexture();
            const GLuint mainId = textures.Get(main);
            // When the cache answers with its white texture, tiling is set to scale 1 and offset
            // 0, since every texel is alike.
            const bool sampled = mainId != textures.white();
            const Vec2 scale = sampled ? material.mainTextureScale() : Vec2(1.0f);
            const Vec2 offset = sampled ? material.mainTextureOffset() : Vec2(0.0f);
            glUniform4f(p.tilingOffset, scale.x, scale.y, offset.x, offset.y);
            glActiveTexture(GL_TEXTURE1);
            glBindTexture(GL_TEXTURE_2D, batch.variant == kAlphaMask
                                             ? textures.Get(material.GetTexture("_Mask"))
                                             : textures.white());
            // Unit 0 is made active last, and the skinned path below returns to it too, so each
            // batch starts from the same unit.
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, mainId);
        }

        // Unmirrored meshes are wound clockwise. A mirroring matrix reverses the winding on
        // screen, so the front face flips with it; otherwise culling would remove the visible
        // side.
        glFrontFace(batch.mirrored ? GL_CCW : GL_CW);
        glBindVertexArray(batch.mesh->vertexArray);
        const auto first = static_cast<std::size_t>(batch.firstInstance);
        if (batch.skinned) {
            glActiveTexture(BoneTable::kUnit);
            glBindTexture(GL_TEXTURE_2D, bones_.id());
            glActiveTexture(GL_TEXTURE0);
            glBindBuffer(GL_ARRAY_BUFFER, boneInstanceBuffer_.id());
            SetInstanceAttribute(kFirstBoneAttribute, 1, sizeof(float), first * sizeof(float));
        } else {
            glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_.id());
            // A matrix attribute fills four consecutive locations, one per column. With 64-byte
            // matrices, column 2 of first instance 3 starts at 3 * 64 + 2 * 16 = 224. The offsets
            // are stored in the mesh's vertex array, which several batches may share, so they are
            // set again for each batch.
            for (GLuint column = 0; column < 4; ++column) {
                SetInstanceAttribute(kModelAttribute + column, 4, sizeof(Mat4),
                                     first * sizeof(Mat4) + column * sizeof(Vec4));
            }
        }
        glDrawElementsInstanced(GL_TRIANGLES, range.indexCount, GL_UNSIGNED_INT,
                                reinterpret_cast<const void*>(
                                    static_cast<std::uintptr_t>(range.firstIndex * sizeof(GLuint))),
                                batch.instanceCount);
        ++stats.drawCalls;
        // A submesh of 36 indices drawn 10 times counts as 120 triangles.
        stats.triangles += range.indexCount / 3 * batch.instanceCount;
    }
    // Back to GL's defaults, so passes that do not set culling draw triangles of either winding.
    glFrontFace(GL_CCW);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(0);
}

}  // namespace engine::gl
