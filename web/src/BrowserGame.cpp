/*
 * Plays the game one step per call instead of in a loop of its own. Start builds the runtime,
 * session, window and renderer in that order, and Frame may be called only after it has returned
 * true. Each Frame turns the page's clock into a step length, steps the runtime or, while paused,
 * only pumps events, then applies the window controls and draws. Bus events are counted in the
 * summary as they fire, and StateJson reports from it.
 */
#include "BrowserGame.h"

#include "app/GameSession.h"
#include "engine/audio/AudioModule.h"
#include "engine/audio/sdl/DeviceAudioOutput.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/device/DeviceInfo.h"
#include "engine/render/Camera.h"
#include "engine/render/Overlay.h"
#include "engine/render/gl/GlRenderer.h"
#include "engine/render/gl/GlWindow.h"
#include "engine/render/sdl/SdlDevice.h"
#include "game/core/EventManager.h"
#include "game/runner/RunCharacterController.h"
#include "game/services/RuntimeInitializer.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>

namespace web {
namespace {

// The window game's seed, so that a stage plays as it does natively.
constexpr std::uint32_t kSeed = 1;
// A tab in the background gets no animation frames; the first one back is not a long frame.
constexpr double kLongestFrameSeconds = 0.1;

}  // namespace

// The mapping is looked up through window_ at each call, so events_ can be built here while
// window_ is still null. The listener is kept as a member because the destructor has to hand the
// same one to RemoveListener.
BrowserGame::BrowserGame(app::SessionPlan plan, std::pair<int, int> screen)
    : plan_(std::move(plan)),
      screen_(screen),
      events_([this] { return window_->mapping(); }),
      busObserver_(engine::Listener<const std::string&, std::string_view>::FromFunction(
          [this](const std::string& name, std::string_view) { ++summary_.events[name]; })) {
    game::EventManager::OnAnyTrigger().AddListener(busObserver_);
}

BrowserGame::~BrowserGame() {
    // The session goes while its runtime still exists, and the renderer before the window whose
    // context it was created with. The bus listener is removed after them, so events fired during
    // the teardown still reach a live summary_.
    session_.reset();
    // The services save what they keep (the coins) as the runtime goes.
    runtime_.reset();
    renderer_.reset();
    window_.reset();
    game::EventManager::OnAnyTrigger().RemoveListener(busObserver_);
    engine::DeviceInfo::Install(nullptr);
}

bool BrowserGame::Start(std::string& error) {
    // Seeded before the session builds the first stage, so that random draws made while building
    // repeat too.
    engine::Random::InitState(kSeed);
    runtime_ = std::make_unique<engine::Runtime>();
    game::RuntimeInitializer::InitializeBeforeSceneLoad();
    session_ = std::make_unique<app::GameSession>(plan_.list, plan_.first, plan_.build, screen_);
    if (!session_->Begin(error)) {
        return false;
    }
    window_ = engine::gl::GlWindow::Open("Runner", error);
    if (!window_) {
        return false;
    }
    renderer_ = engine::gl::GlRenderer::Create(window_->context(), error);
    if (!renderer_) {
        return false;
    }
    engine::DeviceInfo::Install(std::make_unique<engine::SdlDevice>());
    // The page's audio context starts suspended and resumes on the first touch, click or key.
    engine::UseDeviceAudio(runtime_->Module<engine::AudioModule>());
    events_.AttachTo(*runtime_);
    return true;
}

bool BrowserGame::Frame(double nowMs) {
    const auto workStart = std::chrono::steady_clock::now();
    // With the previous frame at 1000 ms, 1016 gives 0.016 s, 6000 is cut from 5 s to 0.1 s, and a
    // clock that went back gives 0. The first frame has nothing to measure from and takes 1/60 s.
    const double seconds =
        previousMs_ ? std::clamp((nowMs - *previousMs_) / 1000.0, 0.0, kLongestFrameSeconds)
                    : 1.0 / 60.0;
    // Kept up to date while paused too, or the whole pause would count towards the first step
    // after it.
    previousMs_ = nowMs;
    // Read before this frame's controls are applied, so a pause or resume takes effect in the game
    // from the next call.
    const bool runFrame = !pause_.paused();
    if (runFrame) {
        runtime_->Frame(static_cast<float>(seconds));
    } else {
        events_.PumpBetweenFrames();
    }
    const engine::WindowControls controls = events_.TakeControls();
    if (controls.quit) {
        return false;
    }
    if (!session_->error().empty()) {
        error_ = session_->error();
        return false;
    }
    if (controls.toggleFullscreen) {
        window_->ToggleFullscreen();
    }
    if (controls.toggleDebugOverlay) {
        windowHud_.ToggleDebug();
    }
    const bool wasPaused = pause_.paused();
    const bool paused = pause_.Apply(controls);
    engine::Overlay* overlay = engine::Overlay::Find();
    if (runFrame) {
        // Counted before the HUD adds its own items: if the game left 40 and the HUD adds 5, a
        // later Truncate(40) removes just those 5.
        gameOverlayItems_ = overlay ? overlay->items().size() : 0;
        windowHud_.Draw(paused);
    } else if (overlay && (paused != wasPaused || controls.toggleDebugOverlay)) {
        // The last frame's overlay stays; only the window's part over it changes.
        overlay->Truncate(gameOverlayItems_);
        windowHud_.Draw(paused);
    }
    Draw();
    if (runFrame) {
        const std::chrono::duration<double> work = std::chrono::steady_clock::now() - workStart;
        windowHud_.AddFrame(seconds, work.count(), renderer_->stats().drawCalls);
    }
    return true;
}

void BrowserGame::Draw() {
    window_->BeginFrame();
    if (engine::Camera* camera = engine::Camera::main()) {
        renderer_->Draw(*camera, window_->mapping().area);
    }
    window_->Present();
}

std::string BrowserGame::StateJson() const {
    // Worked on as a copy, since SummarizeEndOfRun fills in the summary and this const method may
    // be asked at any frame.
    app::SimulationSummary summary = summary_;
    app::SummarizeEndOfRun({}, summary);
    nlohmann::json state = {
        {"time", summary.gameTime},
        {"frames", summary.frames},
        {"stage", session_->stage().filename().string()},
        {"stageNumber", session_->stageNumber()},
        {"screen", app::ToString(session_->screen())},
        {"stagesCleared", session_->stagesCleared()},
        {"coins", summary.coins},
        {"paused", pause_.paused()},
        {"events", summary.events},
        {"runnerX", nullptr},
    };
    // Where the runner stands across the road, so that a test sees a finger steer it.
    if (auto* runner = engine::FindObjectOfType<game::RunCharacterController>()) {
        state["runnerX"] = runner->transform()->position().x;
    }
    return state.dump();
}

}  // namespace web
