/*
 * Compiles a vertex and a fragment stage under a shared prefix and links them into the program the
 * object owns. Build runs CompileStage for each stage and stops at the first failure, deleting
 * whatever shader or program it had made and leaving the driver's log in the caller's error
 * string.
 */
#include "engine/render/gl/ShaderProgram.h"

#include <array>

namespace engine::gl {
namespace {

// GLSL wants the version directive ahead of other code, so this leads the prefix. ES fragment
// shaders have no default float precision, hence the extra line.
std::string VersionLine() {
    return epoxy_is_desktop_gl() ? "#version 330 core\n"
                                 : "#version 300 es\nprecision highp float;\n";
}

GLuint CompileStage(GLenum stage, const std::string& source, std::string& error) {
    const char* text = source.c_str();
    const GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        std::array<char, 2048> log{};
        glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
        error = std::string("shader does not compile: ") + log.data();
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

ShaderProgram::~ShaderProgram() {
    if (id_ != 0) {
        glDeleteProgram(id_);
    }
}

bool ShaderProgram::Build(std::string_view defines, std::string_view vertexBody,
                          std::string_view fragmentBody, std::string& error) {
    const std::string prefix = VersionLine() + std::string(defines);
    const GLuint vertex = CompileStage(GL_VERTEX_SHADER, prefix + std::string(vertexBody), error);
    if (vertex == 0) {
        return false;
    }
    const GLuint fragment =
        CompileStage(GL_FRAGMENT_SHADER, prefix + std::string(fragmentBody), error);
    if (fragment == 0) {
        glDeleteShader(vertex);
        return false;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    // A shader deleted while attached lives on until its program goes, so nothing has to track
    // these two any longer.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        std::array<char, 2048> log{};
        glGetProgramInfoLog(program, static_cast<GLsizei>(log.size()), nullptr, log.data());
        error = std::string("shader program does not link: ") + log.data();
        glDeleteProgram(program);
        return false;
    }
    // The old program is replaced only after a successful link, so a failed rebuild leaves it in
    // place.
    if (id_ != 0) {
        glDeleteProgram(id_);
    }
    id_ = program;
    return true;
}

}  // namespace engine::gl
