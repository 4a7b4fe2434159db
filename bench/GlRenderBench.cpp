#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/DataAsset.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Primitives.h"
#include "engine/render/Screen.h"
#include "engine/render/gl/GlContext.h"
#include "engine/render/gl/GlFrameTarget.h"
#include "engine/render/gl/GlRenderer.h"
#include "game/GameComponents.h"
#include "game/character/HumanoidBody.h"
#include "game/character/HumanoidClips.h"
#include "game/character/HumanoidLooks.h"

#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <string>

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

// A crowd of humanoid characters in every look, running and dancing, each with its blob shadow,
// on a lit ground under the sky with distance fog, seen from behind and above as the game's
// camera sees the runners.
void BuildCrowd(int characters) {
    auto* controller = engine::DataAssets::Create<engine::AnimatorController>();
    controller->AddBool("isDancing");
    controller->AddState("Run", 0.8f, true, "", std::string(game::humanoid_clips::kRun));
    controller->AddState("Dance", 1.2f, true, "", std::string(game::humanoid_clips::kDance));
    controller->AddTransition("Run", "Dance", {engine::AnimatorCondition::If("isDancing")});
    const int looks = static_cast<int>(game::HumanoidLooks().size());
    constexpr int kColumns = 15;
    for (int i = 0; i < characters; ++i) {
        engine::GameObject* character = engine::GameObject::Create("Character");
        character->SetActive(false);
        character->transform()->SetPosition(
            engine::Vec3(0.8f * static_cast<float>(i % kColumns - kColumns / 2), 0.0f,
                         6.0f + 0.8f * static_cast<float>(i / kColumns)));
        auto* animator = character->AddComponent<engine::Animator>();
        animator->SetController(controller);
        character->AddComponent<game::HumanoidBody>()->variant = i % looks;
        character->SetActive(true);
        animator->SetBool("isDancing", i % 3 == 0);
    }
    engine::GameObject* ground = engine::CreatePrimitive(engine::PrimitiveType::Plane);
    ground->transform()->SetLocalScale(engine::Vec3(4.0f, 1.0f, 8.0f));
    ground->transform()->SetPosition(engine::Vec3(0.0f, 0.0f, 20.0f));

    engine::GameObject* sun = engine::GameObject::Create("Sun");
    sun->AddComponent<engine::Light>();
    sun->transform()->SetEulerAngles(engine::Vec3(50.0f, -30.0f, 0.0f));

    engine::GameObject* eye = engine::GameObject::Create("Camera");
    eye->SetTag(engine::Camera::kMainCameraTag);
    auto* camera = eye->AddComponent<engine::Camera>();
    camera->clearFlags = engine::Camera::ClearFlags::Skybox;
    camera->fog = true;
    camera->fogStartDistance = 20.0f;
    camera->fogEndDistance = 60.0f;
    eye->transform()->SetPosition(engine::Vec3(0.0f, 6.0f, -2.0f));
    eye->transform()->LookAt(engine::Vec3(0.0f, 0.0f, 14.0f));
}

// One frame of the crowd at 1280 × 720: the runtime's frame (animators pose every body), then
// the drawing into an offscreen framebuffer, waited for to the end.
void BM_GlFrameOfAnimatedCrowd(benchmark::State& state) {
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
    game::RegisterGameComponents();
    BuildCrowd(static_cast<int>(state.range(0)));
    runtime.Frame(1.0f / 60.0f);

    const std::unique_ptr<engine::gl::GlFrameTarget> target =
        engine::gl::GlFrameTarget::Create(kWidth, kHeight, error);
    if (!target) {
        state.SkipWithError(error.c_str());
        return;
    }

    engine::Camera& camera = *engine::Camera::main();
    const engine::Rect area{0.0f, 0.0f, static_cast<float>(kWidth), static_cast<float>(kHeight)};
    for (auto _ : state) {
        runtime.Frame(1.0f / 60.0f);
        renderer->Draw(camera, area);
        target->Finish();
    }
    state.counters["drawCalls"] = renderer->stats().drawCalls;
    state.counters["triangles"] = renderer->stats().triangles;
    state.counters["objects"] = renderer->stats().objects;

    engine::Screen::Reset();
}
BENCHMARK(BM_GlFrameOfAnimatedCrowd)
    ->Arg(300)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
