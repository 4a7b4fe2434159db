#include "engine/render/gl/GlRenderer.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/render/Camera.h"
#include "engine/render/Font.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Overlay.h"
#include "engine/render/RenderModel.h"
#include "engine/render/Screen.h"
#include "engine/render/Texture.h"
#include "engine/render/gl/GlContext.h"
#include "engine/render/gl/GlTextPass.h"

#include <epoxy/gl.h>

#include <glm/gtc/type_ptr.hpp>

#include <array>
#include <map>

namespace engine::gl {
namespace {

// The size of the light arrays in the fragment shader.
constexpr int kMaxLights = 4;

// The body of each stage; the version line is prepended so the same text builds as GLSL 3.30
// core on desktop and as GLSL ES 3.00 on phones.
constexpr const char* kVertexBody = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform mat3 uNormalMatrix;
out vec3 vNormal;
out vec2 vUv;
void main() {
    vNormal = uNormalMatrix * aNormal;
    vUv = aUv;
    gl_Position = uViewProjection * (uModel * vec4(aPosition, 1.0));
}
)";

constexpr const char* kFragmentBody = R"(
in vec3 vNormal;
in vec2 vUv;
uniform vec4 uColor;
uniform sampler2D uMainTex;
uniform vec4 uTilingOffset;
uniform vec3 uAmbient;
uniform int uLightCount;
uniform vec3 uLightDirection[4];
uniform vec3 uLightColor[4];
out vec4 fragColor;
void main() {
    vec4 albedo = uColor * texture(uMainTex, vUv * uTilingOffset.xy + uTilingOffset.zw);
    vec3 light = vec3(1.0);
    if (dot(vNormal, vNormal) > 1e-6) {
        vec3 n = normalize(vNormal);
        light = uAmbient;
        for (int i = 0; i < uLightCount; ++i) {
            light += uLightColor[i] * max(dot(n, -uLightDirection[i]), 0.0);
        }
    }
    fragColor = vec4(albedo.rgb * light, albedo.a);
}
)";

std::string VersionLine() {
    return epoxy_is_desktop_gl() ? "#version 330 core\n"
                                 : "#version 300 es\nprecision highp float;\n";
}

GLuint CompileStage(GLenum stage, const char* body, std::string& error) {
    const std::string source = VersionLine() + body;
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

// GPU copies of the meshes and textures one frame draws; rebuilt each frame, since the engine's
// assets can change or go away between frames.
struct MeshBuffers {
    GLuint vao = 0;
    std::array<GLuint, 4> buffers{};                             // positions, normals, uvs, indices
    std::vector<std::pair<std::size_t, std::size_t>> subMeshes;  // first index, count
    bool hasNormals = false;
    bool hasUvs = false;
};

}  // namespace

struct GlRenderer::State {
    GLuint program = 0;
    GLuint white = 0;
    GLint model = -1;
    GLint viewProjection = -1;
    GLint normalMatrix = -1;
    GLint color = -1;
    GLint mainTex = -1;
    GLint tilingOffset = -1;
    GLint ambient = -1;
    GLint lightCount = -1;
    GLint lightDirection = -1;
    GLint lightColor = -1;
    std::unique_ptr<GlTextPass> text;  // none when the font cannot be loaded
};

std::unique_ptr<GlRenderer> GlRenderer::Create(GlContext&, std::string& error) {
    const GLuint vertex = CompileStage(GL_VERTEX_SHADER, kVertexBody, error);
    if (vertex == 0) {
        return nullptr;
    }
    const GLuint fragment = CompileStage(GL_FRAGMENT_SHADER, kFragmentBody, error);
    if (fragment == 0) {
        glDeleteShader(vertex);
        return nullptr;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        std::array<char, 2048> log{};
        glGetProgramInfoLog(program, static_cast<GLsizei>(log.size()), nullptr, log.data());
        error = std::string("shader program does not link: ") + log.data();
        glDeleteProgram(program);
        return nullptr;
    }

    std::unique_ptr<GlRenderer> renderer(new GlRenderer());
    renderer->state_ = std::make_unique<State>();
    State& s = *renderer->state_;
    s.program = program;
    s.model = glGetUniformLocation(program, "uModel");
    s.viewProjection = glGetUniformLocation(program, "uViewProjection");
    s.normalMatrix = glGetUniformLocation(program, "uNormalMatrix");
    s.color = glGetUniformLocation(program, "uColor");
    s.mainTex = glGetUniformLocation(program, "uMainTex");
    s.tilingOffset = glGetUniformLocation(program, "uTilingOffset");
    s.ambient = glGetUniformLocation(program, "uAmbient");
    s.lightCount = glGetUniformLocation(program, "uLightCount");
    s.lightDirection = glGetUniformLocation(program, "uLightDirection");
    s.lightColor = glGetUniformLocation(program, "uLightColor");

    // Untextured materials sample this, so one shader serves both.
    const std::array<std::uint8_t, 4> white{255, 255, 255, 255};
    glGenTextures(1, &s.white);
    glBindTexture(GL_TEXTURE_2D, s.white);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    if (const Font* font = Font::Default()) {
        s.text = GlTextPass::Create(*font, error);
        if (!s.text) {
            return nullptr;
        }
    }
    return renderer;
}

GlRenderer::~GlRenderer() {
    if (state_) {
        glDeleteTextures(1, &state_->white);
        glDeleteProgram(state_->program);
    }
}

namespace {

MeshBuffers Upload(const Mesh& mesh) {
    MeshBuffers out;
    glGenVertexArrays(1, &out.vao);
    glBindVertexArray(out.vao);
    glGenBuffers(static_cast<GLsizei>(out.buffers.size()), out.buffers.data());
    const std::size_t count = mesh.vertices().size();

    const auto attribute = [&](GLuint index, GLuint buffer, GLint size, const void* data,
                               std::size_t bytes) {
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), data, GL_STATIC_DRAW);
        glEnableVertexAttribArray(index);
        glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, 0, nullptr);
    };
    attribute(0, out.buffers[0], 3, mesh.vertices().data(), count * sizeof(Vec3));
    out.hasNormals = mesh.normals().size() == count;
    if (out.hasNormals) {
        attribute(1, out.buffers[1], 3, mesh.normals().data(), count * sizeof(Vec3));
    }
    out.hasUvs = mesh.uvs().size() == count;
    if (out.hasUvs) {
        attribute(2, out.buffers[2], 2, mesh.uvs().data(), count * sizeof(Vec2));
    }

    std::vector<GLuint> indices;
    indices.reserve(mesh.triangles().size());
    for (int subMesh = 0; subMesh < mesh.subMeshCount(); ++subMesh) {
        const std::span<const int> triangles = mesh.GetTriangles(subMesh);
        out.subMeshes.emplace_back(indices.size(), triangles.size());
        for (const int index : triangles) {
            indices.push_back(static_cast<GLuint>(index));
        }
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, out.buffers[3]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(GLuint)),
                 indices.data(), GL_STATIC_DRAW);
    glBindVertexArray(0);
    return out;
}

GLuint Upload(const Texture& texture) {
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    // Device images are stored bottom row first, which is GL's own row order.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture.width(), texture.height(), 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, texture.deviceImage().data());
    const GLint filter = texture.filterMode() == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    // Tiling beyond one repeats the image.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    return id;
}

bool HasImage(const Texture* texture) {
    return texture != nullptr && texture->width() > 0 && texture->height() > 0 &&
           texture->deviceImage().size() ==
               static_cast<std::size_t>(texture->width()) * texture->height() * 4;
}

}  // namespace

void GlRenderer::Draw(Camera& camera, const Rect& screenArea) {
    // Hooks may move, hide or destroy objects, so they run before anything is gathered.
    RenderModel::NotifyWillRender(camera);
    CurrentCameraScope scope(&camera);
    const Camera::Frustum frustum = camera.FrustumPlanes();
    stats_ = RenderStats{};
    // Outside the camera's rect the screen area reads transparent black.
    glEnable(GL_SCISSOR_TEST);
    glScissor(static_cast<GLint>(screenArea.x), static_cast<GLint>(screenArea.y),
              static_cast<GLsizei>(screenArea.width), static_cast<GLsizei>(screenArea.height));
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    const Rect cameraRect = camera.rect;
    const Rect viewport{screenArea.x + cameraRect.x * screenArea.width,
                        screenArea.y + cameraRect.y * screenArea.height,
                        cameraRect.width * screenArea.width, cameraRect.height * screenArea.height};
    glViewport(static_cast<GLint>(viewport.x), static_cast<GLint>(viewport.y),
               static_cast<GLsizei>(viewport.width), static_cast<GLsizei>(viewport.height));
    glScissor(static_cast<GLint>(viewport.x), static_cast<GLint>(viewport.y),
              static_cast<GLsizei>(viewport.width), static_cast<GLsizei>(viewport.height));
    const Color background = camera.backgroundColor;
    glClearColor(background.r, background.g, background.b, background.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);

    const State& s = *state_;
    glUseProgram(s.program);
    const Mat4 viewProjection = camera.projectionMatrix() * camera.worldToCameraMatrix();
    glUniformMatrix4fv(s.viewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
    glUniform3f(s.ambient, ambientLight.r, ambientLight.g, ambientLight.b);
    glUniform1i(s.mainTex, 0);
    glActiveTexture(GL_TEXTURE0);

    std::array<Vec3, kMaxLights> directions{};
    std::array<Vec3, kMaxLights> colors{};
    int lights = 0;
    const auto& roots = Runtime::Current().ActiveScene().roots();
    for (Transform* root : roots) {
        for (Light* light : root->gameObject()->GetComponentsInChildren<Light>()) {
            if (lights < kMaxLights && light->isActiveAndEnabled() &&
                light->type == Light::Type::Directional) {
                directions[lights] = light->forward();
                colors[lights] =
                    Vec3(light->color.r, light->color.g, light->color.b) * light->intensity;
                ++lights;
            }
        }
    }
    glUniform1i(s.lightCount, lights);
    glUniform3fv(s.lightDirection, kMaxLights, glm::value_ptr(directions[0]));
    glUniform3fv(s.lightColor, kMaxLights, glm::value_ptr(colors[0]));

    std::map<const Mesh*, MeshBuffers> meshes;
    std::map<const Texture*, GLuint> textures;
    for (Transform* root : roots) {
        for (MeshRenderer* renderer : root->gameObject()->GetComponentsInChildren<MeshRenderer>()) {
            GameObject* object = renderer->gameObject();
            const MeshFilter* filter = object->GetComponent<MeshFilter>();
            const Mesh* mesh = filter ? filter->sharedMesh() : nullptr;
            if (!renderer->enabled() || mesh == nullptr || mesh->vertices().empty() ||
                (camera.cullingMask & (1 << object->layer())) == 0 ||
                !Camera::IsVisible(renderer->bounds(), frustum)) {
                continue;
            }
            auto found = meshes.find(mesh);
            if (found == meshes.end()) {
                found = meshes.emplace(mesh, Upload(*mesh)).first;
            }
            const MeshBuffers& buffers = found->second;
            ++stats_.objects;
            const Mat4& model = object->transform()->localToWorldMatrix();
            const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(model)));
            glUniformMatrix4fv(s.model, 1, GL_FALSE, glm::value_ptr(model));
            glUniformMatrix3fv(s.normalMatrix, 1, GL_FALSE, glm::value_ptr(normalMatrix));
            glBindVertexArray(buffers.vao);
            // Missing channels read the generic attribute values, which are context state rather
            // than part of the vertex array: a zero normal draws unlit, a zero uv one texel.
            if (!buffers.hasNormals) {
                glVertexAttrib3f(1, 0.0f, 0.0f, 0.0f);
            }
            if (!buffers.hasUvs) {
                glVertexAttrib2f(2, 0.0f, 0.0f);
            }
            for (std::size_t subMesh = 0; subMesh < buffers.subMeshes.size(); ++subMesh) {
                const Material* material = renderer->SharedMaterialFor(static_cast<int>(subMesh));
                if (material == nullptr) {
                    continue;
                }
                const Color color = material->color();
                glUniform4f(s.color, color.r, color.g, color.b, color.a);
                const Texture* texture = material->mainTexture();
                GLuint textureId = s.white;
                if (HasImage(texture)) {
                    auto uploaded = textures.find(texture);
                    if (uploaded == textures.end()) {
                        uploaded = textures.emplace(texture, Upload(*texture)).first;
                    }
                    textureId = uploaded->second;
                }
                glBindTexture(GL_TEXTURE_2D, textureId);
                const Vec2 scale = textureId == s.white ? Vec2(1.0f) : material->mainTextureScale();
                const Vec2 offset =
                    textureId == s.white ? Vec2(0.0f) : material->mainTextureOffset();
                glUniform4f(s.tilingOffset, scale.x, scale.y, offset.x, offset.y);
                const auto [first, count] = buffers.subMeshes[subMesh];
                ++stats_.drawCalls;
                stats_.triangles += static_cast<int>(count / 3);
                glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT,
                               reinterpret_cast<const void*>(
                                   static_cast<std::uintptr_t>(first * sizeof(GLuint))));
            }
        }
    }
    glBindVertexArray(0);

    for (auto& [mesh, buffers] : meshes) {
        glDeleteBuffers(static_cast<GLsizei>(buffers.buffers.size()), buffers.buffers.data());
        glDeleteVertexArrays(1, &buffers.vao);
    }
    for (auto& [texture, id] : textures) {
        glDeleteTextures(1, &id);
    }
    if (s.text) {
        s.text->DrawWorld(camera, viewProjection, stats_);
        if (const Overlay* overlay = Overlay::Find()) {
            s.text->DrawOverlay(*overlay, screenArea, stats_);
        }
    }
    glDisable(GL_SCISSOR_TEST);
}

bool GlRenderer::Render(Camera& camera, FrameImage& out, std::string& error) {
    const int width = Screen::width();
    const int height = Screen::height();
    GLuint framebuffer = 0;
    std::array<GLuint, 2> renderbuffers{};  // colour, depth
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glGenRenderbuffers(2, renderbuffers.data());
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers[0]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                              renderbuffers[0]);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers[1]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                              renderbuffers[1]);
    const auto release = [&] {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteRenderbuffers(2, renderbuffers.data());
        glDeleteFramebuffers(1, &framebuffer);
    };
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        error = "cannot make a " + std::to_string(width) + "x" + std::to_string(height) +
                " framebuffer";
        release();
        return false;
    }

    Draw(camera, Rect{0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)});

    out.width = width;
    out.height = height;
    out.rgba.assign(static_cast<std::size_t>(width) * height * 4, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out.rgba.data());

    release();
    return true;
}

}  // namespace engine::gl
