/*
 * Holds the fixed table of built-in shaders and finds them by exact, case-sensitive name.
 */
#include "engine/render/Shader.h"

#include "engine/core/Log.h"

#include <array>

namespace engine {

namespace {

const std::array<Shader, 5>& Registry() {
    // Built on first use and never resized, so pointers to its entries can be kept and compared.
    static const std::array<Shader, 5> shaders{
        Shader("Standard", Shader::Kind::Standard),
        Shader("Unlit/Color", Shader::Kind::UnlitColor),
        Shader("Unlit/Texture", Shader::Kind::UnlitTexture),
        Shader("Custom/AlphaMaskShader", Shader::Kind::AlphaMask),
        Shader("Mobile/Particles/Alpha Blended", Shader::Kind::AlphaBlended),
    };
    return shaders;
}

}  // namespace

const Shader* Shader::Find(std::string_view name) {
    for (const Shader& shader : Registry()) {
        if (shader.name() == name) {
            return &shader;
        }
    }
    Log::Warning(Log::Compose("Shader.Find: no shader named '{0}'", name));
    return nullptr;
}

const Shader* Shader::Standard() {
    // Relies on "Standard" being the first entry of the table; keep it there when adding shaders.
    return &Registry().front();
}

}  // namespace engine
