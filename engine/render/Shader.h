#pragma once

#include <string>
#include <string_view>

namespace engine {

// A shader of the built-in registry. Materials name one; the CPU blit and the GL renderer
// dispatch on `kind()`. Shaders live for the whole process and are never destroyed.
//
// Registered names:
//   "Standard"                       lit, main texture × colour, plus the material's rim light
//                                    and emission (the default for new materials)
//   "Unlit/Color"                    the colour alone, no lighting
//   "Unlit/Texture"                  the main texture alone, no lighting
//   "Custom/AlphaMaskShader"         rgb = _MainTex.rgb × _BaseColor.rgb,
//                                    a   = _Mask.a × _BaseColor.a (the main texture's own alpha
//                                    is ignored: the mask decides the shape)
//   "Mobile/Particles/Alpha Blended" the texture blended over the target: rgb by source alpha
//                                    (SrcAlpha, OneMinusSrcAlpha), alpha by the "over" rule
//                                    (One, OneMinusSrcAlpha), so an opaque target stays opaque
class Shader {
public:
    enum class Kind { Standard, UnlitColor, UnlitTexture, AlphaMask, AlphaBlended };

    // The registered shader of that name, or none (logged as a warning).
    static const Shader* Find(std::string_view name);
    static const Shader* Standard();

    const std::string& name() const { return name_; }
    Kind kind() const { return kind_; }

    Shader(std::string name, Kind kind) : name_(std::move(name)), kind_(kind) {}
    Shader(const Shader&) = delete;
    Shader& operator=(const Shader&) = delete;

private:
    std::string name_;
    Kind kind_;
};

}  // namespace engine
