#pragma once

#include "engine/core/DataAsset.h"
#include "engine/math/Color.h"
#include "engine/render/HideFlags.h"
#include "engine/render/Shader.h"

#include <map>
#include <string>
#include <string_view>

namespace engine {

class Texture;

// Surface settings a renderer draws with: a shader from the registry and named properties
// (colours, textures, floats). The main colour is "_Color" and the main texture "_MainTex"; the
// main texture also has a tiling (scale, default 1, 1) and an offset (default 0, 0).
//
// "Standard" also reads "_EmissionColor" (rgb added after lighting: a surface that glows in
// shade) and "_RimColor" with "_RimPower" (a light on the silhouette's edges seen from the camera,
// rgb times alpha, narrower with a higher power; kDefaultRimPower when unset or not positive).
// Either colour left unset adds nothing.
//
// Materials are data assets: Create and CreateCopy register them, Destroy removes them. Textures
// are held by reference, so a destroyed texture reads as none.
class Material : public DataAsset {
public:
    static constexpr std::string_view kMainColor = "_Color";
    static constexpr std::string_view kMainTexture = "_MainTex";
    static constexpr std::string_view kEmissionColor = "_EmissionColor";
    static constexpr std::string_view kRimColor = "_RimColor";
    static constexpr std::string_view kRimPower = "_RimPower";
    static constexpr float kDefaultRimPower = 3.0f;

    // A material of that shader (Standard when none is given), main colour white.
    static Material* Create(const Shader* shader = nullptr);
    // A new material with every property, the shader, the name and the hide flags of `source`.
    static Material* CreateCopy(const Material& source);

    const Shader* shader() const { return shader_; }
    void SetShader(const Shader* shader) { shader_ = shader ? shader : Shader::Standard(); }

    HideFlags hideFlags() const { return hideFlags_; }
    void SetHideFlags(HideFlags flags) { hideFlags_ = flags; }

    Color color() const { return GetColor(kMainColor); }
    void SetColor(const Color& color) { SetColor(kMainColor, color); }
    // A colour never set reads white; HasColor tells the two apart.
    Color GetColor(std::string_view property) const;
    void SetColor(std::string_view property, const Color& color);
    bool HasColor(std::string_view property) const;

    Texture* mainTexture() const { return GetTexture(kMainTexture); }
    void SetMainTexture(Texture* texture) { SetTexture(kMainTexture, texture); }
    Texture* GetTexture(std::string_view property) const;
    void SetTexture(std::string_view property, Texture* texture);

    float GetFloat(std::string_view property) const;
    void SetFloat(std::string_view property, float value);

    Vec2 mainTextureScale() const { return mainTextureScale_; }
    void SetMainTextureScale(const Vec2& scale) { mainTextureScale_ = scale; }
    Vec2 mainTextureOffset() const { return mainTextureOffset_; }
    void SetMainTextureOffset(const Vec2& offset) { mainTextureOffset_ = offset; }

private:
    const Shader* shader_ = Shader::Standard();
    HideFlags hideFlags_ = HideFlags::None;
    std::map<std::string, Color, std::less<>> colors_;
    std::map<std::string, Ref<Texture>, std::less<>> textures_;
    std::map<std::string, float, std::less<>> floats_;
    Vec2 mainTextureScale_{1.0f, 1.0f};
    Vec2 mainTextureOffset_{0.0f, 0.0f};
};

}  // namespace engine
