#include "app/Play.h"

#include "app/Commands.h"
#include "app/DataFolderClaim.h"
#include "app/FramePacer.h"
#include "app/Hud.h"
#include "app/ScreenSize.h"
#include "app/Simulator.h"
#include "engine/audio/AudioModule.h"
#include "engine/audio/sdl/DeviceAudioOutput.h"
#include "engine/core/Application.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/input/InputRecorder.h"
#include "engine/input/sdl/SdlEventSource.h"
#include "engine/render/Camera.h"
#include "engine/render/Overlay.h"
#include "engine/render/Screen.h"
#include "engine/render/gl/GlRenderer.h"
#include "engine/render/gl/GlWindow.h"
#include "engine/store/ContentFolder.h"
#include "game/core/EventManager.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <thread>
#include <utility>

namespace app {
namespace {

using Clock = FramePacer::Clock;

constexpr const char* kWatched = "Player";
// Simulate's default seed, so that a recording replays without naming one.
constexpr std::uint32_t kSeed = 1;

float Seconds(Clock::duration duration) {
    return std::chrono::duration<float>(duration).count();
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "runner: %s\n", message.c_str());
    return 1;
}

int SimulateInstead(const PlayArguments& arguments, const std::string& why, bool keepCoins) {
    std::printf("runner: %s; simulating %s with the autoplay pilot\n", why.c_str(),
                arguments.stage.c_str());
    if (!arguments.record.empty()) {
        std::printf("runner: nothing is recorded without a window\n");
    }
    SimulateArguments simulate;
    simulate.stage = arguments.stage;
    simulate.autoplay = true;
    simulate.untilEvent = "EventName_OnFinished";
    simulate.watch = {kWatched};
    simulate.screen = arguments.screen;
    if (arguments.seconds > 0.0) {
        simulate.seconds = arguments.seconds;
    }
    return RunSimulate(simulate, keepCoins);
}

// The window, its renderer and the run of the stage being played.
class WindowGame {
public:
    WindowGame(const PlayArguments& arguments, std::optional<std::pair<int, int>> screen)
        : arguments_(arguments),
          screen_(screen),
          buildStage_(StageFileBuilder(arguments.stage)),
          busObserver_(engine::Listener<const std::string&, std::string_view>::FromFunction(
              [this](const std::string& name, std::string_view) { ++summary_.events[name]; })) {
        game::EventManager::OnAnyTrigger().AddListener(busObserver_);
    }

    ~WindowGame() {
        recorder_.reset();
        runtime_.reset();
        game::EventManager::OnAnyTrigger().RemoveListener(busObserver_);
    }

    WindowGame(const WindowGame&) = delete;
    WindowGame& operator=(const WindowGame&) = delete;

    // A fresh runtime with the stage, as simulate makes one.
    bool StartRun(std::string& error) {
        recorder_.reset();
        runtime_.reset();
        summary_ = SimulationSummary{};
        engine::Random::InitState(kSeed);
        runtime_ = std::make_unique<engine::Runtime>();
        if (!buildStage_(error)) {
            runtime_.reset();
            return false;
        }
        if (screen_) {
            engine::Screen::SetResolution(screen_->first, screen_->second);
        }
        return true;
    }

    bool OpenWindow(std::string& error) {
        window_ = engine::gl::GlWindow::Open("Runner", error);
        if (window_) {
            renderer_ = engine::gl::GlRenderer::Create(window_->context(), error);
        }
        return renderer_ != nullptr;
    }

    // Sound, the recorder and the window's events for the run. The recorder's source comes
    // first, so that each frame's line precedes the events pumped in that frame.
    void ConnectRun() {
        engine::UseDeviceAudio(runtime_->Module<engine::AudioModule>());
        if (!arguments_.record.empty()) {
            recorder_ = std::make_unique<engine::InputRecorder>(*runtime_);
        }
        events_.AttachTo(*runtime_);
    }

    int Loop();

private:
    void SaveRecording() {
        if (!recorder_) {
            return;
        }
        std::string error;
        if (recorder_->Save(arguments_.record, error)) {
            std::printf("runner: saved this run's input to %s\n", arguments_.record.c_str());
        } else {
            status_ = Fail(error);
        }
    }

    bool TimeIsUp() const {
        return arguments_.seconds > 0.0 &&
               engine::Time::timeAsDouble() >= arguments_.seconds - 1e-9;
    }

    void Draw() {
        window_->BeginFrame();
        if (engine::Camera* camera = engine::Camera::main()) {
            renderer_->Draw(*camera, window_->mapping().area);
        }
        window_->Present();
    }

    const PlayArguments& arguments_;
    std::optional<std::pair<int, int>> screen_;
    StageBuilder buildStage_;
    std::unique_ptr<engine::gl::GlWindow> window_;
    std::unique_ptr<engine::gl::GlRenderer> renderer_;
    engine::SdlEventSource events_{[this] { return window_->mapping(); }};
    std::unique_ptr<engine::Runtime> runtime_;
    std::unique_ptr<engine::InputRecorder> recorder_;
    SimulationSummary summary_;
    engine::Listener<const std::string&, std::string_view> busObserver_;
    Hud hud_;
    // What the game itself put on the overlay in the last frame that ran.
    std::size_t gameOverlayItems_ = 0;
    int status_ = 0;
};

int WindowGame::Loop() {
    Clock::time_point previousStart = Clock::now();
    FramePacer pacer(engine::Application::targetFrameRate(), previousStart);
    // The first frame of a run has no previous one to measure from.
    bool firstFrame = true;
    bool paused = false;
    while (true) {
        const Clock::time_point frameStart = Clock::now();
        const Clock::duration sinceLast = frameStart - previousStart;
        previousStart = frameStart;
        const bool runFrame = !paused;
        if (runFrame) {
            runtime_->Frame(firstFrame ? Seconds(pacer.period()) : Seconds(sinceLast));
            firstFrame = false;
        } else {
            events_.PumpBetweenFrames();
        }

        const engine::WindowControls controls = events_.TakeControls();
        if (controls.quit || TimeIsUp()) {
            break;
        }
        if (controls.restart) {
            SaveRecording();
            std::string error;
            if (!StartRun(error)) {
                return Fail(error);
            }
            ConnectRun();
            firstFrame = true;
            paused = false;
            continue;
        }
        if (controls.toggleFullscreen) {
            window_->ToggleFullscreen();
        }
        if (controls.toggleDebugOverlay) {
            hud_.ToggleDebug();
        }
        const bool wasPaused = paused;
        paused = (paused != controls.togglePause) || controls.focusLost;
        engine::Overlay* overlay = engine::Overlay::Find();
        if (runFrame) {
            gameOverlayItems_ = overlay ? overlay->items().size() : 0;
            hud_.Draw(paused);
        } else if (overlay && (paused != wasPaused || controls.toggleDebugOverlay)) {
            // The last frame's overlay stays on screen; only the HUD over it changes.
            overlay->Truncate(gameOverlayItems_);
            hud_.Draw(paused);
        }

        Draw();
        const Clock::time_point workDone = Clock::now();
        if (runFrame) {
            hud_.AddFrame(Seconds(sinceLast), Seconds(workDone - frameStart),
                          renderer_->stats().drawCalls);
        }
        pacer.SetRate(engine::Application::targetFrameRate());
        std::this_thread::sleep_for(pacer.WaitAfterFrame(workDone));
    }

    SummarizeEndOfRun({kWatched}, summary_);
    SaveRecording();
    recorder_.reset();
    // The services save what they keep (the coins) as the runtime goes.
    runtime_.reset();
    std::fputs(FormatSummary(summary_).c_str(), stdout);
    return status_;
}

}  // namespace

std::string DefaultStage() {
    return (engine::ContentFolder() / "stages" / "first-run.stage.json").string();
}

int RunPlay(const PlayArguments& arguments, bool keepCoins) {
    std::optional<std::pair<int, int>> screen;
    if (!arguments.screen.empty()) {
        screen = ParseScreenSize(arguments.screen);
        if (!screen) {
            return Fail("--screen takes WIDTHxHEIGHT in pixels, e.g. 1080x1920");
        }
    }
    if (!engine::gl::DisplayNamed()) {
        return SimulateInstead(arguments, "no display (DISPLAY and WAYLAND_DISPLAY are unset)",
                               keepCoins);
    }
    std::string error;
    auto claim = ClaimDataFolder(error);
    if (!claim) {
        return Fail(error);
    }
    auto game = std::make_unique<WindowGame>(arguments, screen);
    if (!game->StartRun(error)) {
        return Fail(error);
    }
    if (!game->OpenWindow(error)) {
        // The simulation makes a runtime of its own, and claims the folder itself if it keeps
        // coins; only one of each may exist.
        game.reset();
        claim.reset();
        return SimulateInstead(arguments, "cannot open a window (" + error + ")", keepCoins);
    }
    game->ConnectRun();
    std::printf(
        "runner: playing %s (Esc pause, R restart, Q quit, F3 debug figures, F11 fullscreen)\n",
        arguments.stage.c_str());
    if (!arguments.record.empty()) {
        std::printf(
            "runner: recording to %s; R starts the recording over, so it holds the latest run\n",
            arguments.record.c_str());
    }
    std::fflush(stdout);
    return game->Loop();
}

}  // namespace app
