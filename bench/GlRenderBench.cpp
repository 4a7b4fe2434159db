#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/render/BlobShadow.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Primitives.h"
#include "engine/render/Screen.h"
#include "engine/render/gl/GlContext.h"
#include "engine/render/gl/GlRenderer.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <array>
#include <memory>
#include <string>

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

// One part of a dummy: which shared mesh and material, where and how large.
struct Part {
    int mesh;      // 0 box, 1 sphere, 2 capsule
    int material;  // 0 skin, 1 shirt, 2 trousers
    engine::Vec3 position;
    engine::Vec3 scale;
};

// A standing figure of 15 parts, about 1.8 m tall, feet at the origin.
constexpr std::array<Part, 15> kDummy{{
    {1, 0, {0.0f, 1.65f, 0.0f}, {0.22f, 0.25f, 0.22f}},  // head
    {0, 1, {0.0f, 1.25f, 0.0f}, {0.4f, 0.5f, 0.22f}},    // torso
    {0, 2, {0.0f, 0.92f, 0.0f}, {0.36f, 0.16f, 0.2f}},   // pelvis
    {2, 1, {-0.26f, 1.3f, 0.0f}, {0.1f, 0.15f, 0.1f}},   // upper arms
    {2, 1, {0.26f, 1.3f, 0.0f}, {0.1f, 0.15f, 0.1f}},
    {2, 0, {-0.26f, 1.0f, 0.0f}, {0.08f, 0.14f, 0.08f}},  // forearms
    {2, 0, {0.26f, 1.0f, 0.0f}, {0.08f, 0.14f, 0.08f}},
    {0, 0, {-0.26f, 0.8f, 0.0f}, {0.08f, 0.1f, 0.05f}},  // hands
    {0, 0, {0.26f, 0.8f, 0.0f}, {0.08f, 0.1f, 0.05f}},
    {2, 2, {-0.1f, 0.65f, 0.0f}, {0.14f, 0.2f, 0.14f}},  // thighs
    {2, 2, {0.1f, 0.65f, 0.0f}, {0.14f, 0.2f, 0.14f}},
    {2, 2, {-0.1f, 0.28f, 0.0f}, {0.11f, 0.18f, 0.11f}},  // shins
    {2, 2, {0.1f, 0.28f, 0.0f}, {0.11f, 0.18f, 0.11f}},
    {0, 1, {-0.1f, 0.04f, 0.06f}, {0.1f, 0.08f, 0.24f}},  // feet
    {0, 1, {0.1f, 0.04f, 0.06f}, {0.1f, 0.08f, 0.24f}},
}};

// A crowd of dummies on shared meshes and materials, each with a blob shadow, on a lit ground,
// seen from behind and above as the game's camera sees the runners.
void BuildCrowd(int dummies) {
    // Low-poly parts, as a phone game's crowd has.
    const std::array<engine::Mesh*, 3> meshes{engine::primitives::CreateBox(),
                                              engine::primitives::CreateSphere(0.5f, 10, 6),
                                              engine::primitives::CreateCapsule(0.5f, 2.0f, 8, 2)};
    std::array<engine::Material*, 3> materials{};
    const std::array<engine::Color, 3> colors{engine::Color(0.9f, 0.7f, 0.55f),
                                              engine::Color(0.2f, 0.4f, 0.8f),
                                              engine::Color(0.25f, 0.25f, 0.3f)};
    for (std::size_t i = 0; i < materials.size(); ++i) {
        materials[i] = engine::Material::Create();
        materials[i]->SetColor(colors[i]);
    }
    constexpr int kColumns = 15;
    for (int i = 0; i < dummies; ++i) {
        engine::GameObject* dummy = engine::GameObject::Create("Dummy");
        dummy->transform()->SetPosition(
            engine::Vec3(0.8f * static_cast<float>(i % kColumns - kColumns / 2), 0.0f,
                         6.0f + 0.8f * static_cast<float>(i / kColumns)));
        dummy->AddComponent<engine::BlobShadow>();
        for (const Part& part : kDummy) {
            engine::GameObject* piece = engine::GameObject::Create("Part", dummy->transform());
            piece->transform()->SetLocalPosition(part.position);
            piece->transform()->SetLocalScale(part.scale);
            piece->AddComponent<engine::MeshFilter>()->SetSharedMesh(
                meshes[static_cast<std::size_t>(part.mesh)]);
            piece->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(
                materials[static_cast<std::size_t>(part.material)]);
        }
    }
    engine::GameObject* ground = engine::CreatePrimitive(engine::PrimitiveType::Plane);
    ground->transform()->SetLocalScale(engine::Vec3(4.0f, 1.0f, 8.0f));
    ground->transform()->SetPosition(engine::Vec3(0.0f, 0.0f, 20.0f));

    engine::GameObject* sun = engine::GameObject::Create("Sun");
    sun->AddComponent<engine::Light>();
    sun->transform()->SetEulerAngles(engine::Vec3(50.0f, -30.0f, 0.0f));

    engine::GameObject* eye = engine::GameObject::Create("Camera");
    eye->SetTag(engine::Camera::kMainCameraTag);
    eye->AddComponent<engine::Camera>();
    eye->transform()->SetPosition(engine::Vec3(0.0f, 6.0f, -2.0f));
    eye->transform()->LookAt(engine::Vec3(0.0f, 0.0f, 14.0f));
}

// One frame of the crowd at 1280 × 720 into an offscreen framebuffer, waited for to the end.
void BM_GlFrameOfDummies(benchmark::State& state) {
    std::string error;
    const std::unique_ptr<engine::gl::GlContext> context = engine::gl::GlContext::Create(error);
    if (!context) {
        state.SkipWithError(("no OpenGL context: " + error).c_str());
        return;
    }
    const std::unique_ptr<engine::gl::GlRenderer> renderer =
        engine::gl::GlRenderer::Create(*context, error);
    if (!renderer) {
        state.SkipWithError(error.c_str());
        return;
    }
    engine::Runtime runtime;
    engine::Screen::SetResolution(kWidth, kHeight);
    BuildCrowd(static_cast<int>(state.range(0)));
    runtime.Frame(1.0f / 60.0f);

    GLuint framebuffer = 0;
    std::array<GLuint, 2> buffers{};  // colour, depth
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glGenRenderbuffers(2, buffers.data());
    glBindRenderbuffer(GL_RENDERBUFFER, buffers[0]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kWidth, kHeight);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, buffers[0]);
    glBindRenderbuffer(GL_RENDERBUFFER, buffers[1]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, kWidth, kHeight);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, buffers[1]);

    engine::Camera& camera = *engine::Camera::main();
    const engine::Rect area{0.0f, 0.0f, static_cast<float>(kWidth), static_cast<float>(kHeight)};
    for (auto _ : state) {
        renderer->Draw(camera, area);
        glFinish();
    }
    state.counters["drawCalls"] = renderer->stats().drawCalls;
    state.counters["triangles"] = renderer->stats().triangles;
    state.counters["objects"] = renderer->stats().objects;

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteRenderbuffers(2, buffers.data());
    glDeleteFramebuffers(1, &framebuffer);
    engine::Screen::Reset();
}
BENCHMARK(BM_GlFrameOfDummies)->Arg(300)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
