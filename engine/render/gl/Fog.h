#pragma once

#include "engine/math/Math.h"
#include "engine/render/gl/ShaderProgram.h"

#include <string>
#include <string_view>

namespace engine {
class Camera;
}

namespace engine::gl {

// A camera's distance fog as the passes apply it: the share of the fog colour grows linearly
// from 0 at `start` to 1 at `end` units from the eye. Off, or with `end` not beyond `start`, it
// is nothing anywhere.
struct Fog {
    Vec3 eye{0.0f};
    Vec3 color{0.0f};
    float start = 0.0f;
    float end = 0.0f;
    bool enabled = false;

    static Fog Of(const Camera& camera);
};

// The GLSL function `float FogAmount(vec3 world)` and its uniforms, for a fragment body to
// start with: `uFogColor` is the colour to mix toward, `uEye` the camera's position (which
// other terms of the body may use too).
std::string WithFog(std::string_view fragmentBody);

// The locations of the fog uniforms in one program.
class FogUniforms {
public:
    void Find(const ShaderProgram& program);
    // Sets them on the program in use.
    void Set(const Fog& fog) const;

private:
    GLint eye_ = -1;
    GLint color_ = -1;
    GLint range_ = -1;
};

}  // namespace engine::gl
