#pragma once

#include <epoxy/gl.h>

#include <string>
#include <string_view>

namespace engine::gl {

// A linked GL program, deleted with the object. Built from stage bodies without a version line:
// the line is chosen for the context, so the same text builds as GLSL 3.30 core on desktop and
// as GLSL ES 3.00 on phones. `defines` goes between the version line and the body, for variants
// of one body.
class ShaderProgram {
public:
    ShaderProgram() = default;
    ~ShaderProgram();
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    // Compiles and links; false, with the driver's log in `error`, when either fails.
    bool Build(std::string_view defines, std::string_view vertexBody, std::string_view fragmentBody,
               std::string& error);

    GLuint id() const { return id_; }
    // −1 for a name the program does not use, which GL's uniform setters ignore.
    GLint Uniform(const char* name) const { return glGetUniformLocation(id_, name); }

private:
    GLuint id_ = 0;
};

}  // namespace engine::gl
