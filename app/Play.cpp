/*
 * Plays a stage in a window, or hands it to the headless simulation when there is no display or no
 * window opens. RunPlay checks the arguments, claims the data folder and plans the session, then
 * takes one WindowGame through Start, OpenWindow, Connect and Loop, in that order, since each
 * builds on objects the one before has made. Loop alternates game frames with window controls,
 * reload checks, drawing and pacing until a quit, an error or the time limit. Problems met on the
 * way end up in one status, which becomes the return value after the summary is printed.
 */
#include "app/Play.h"

#include "app/AnalyticsRecords.h"
#include "app/Commands.h"
#include "app/DataFolderClaim.h"
#include "app/FrameFigures.h"
#include "app/FramePacer.h"
#include "app/GameSession.h"
#include "app/PngFile.h"
#include "app/ScreenSize.h"
#include "app/Simulator.h"
#include "app/StageList.h"
#include "app/StageReload.h"
#include "app/WindowHud.h"
#include "app/WindowPause.h"
#include "app/WindowTools.h"
#include "engine/audio/AudioModule.h"
#include "engine/audio/sdl/DeviceAudioOutput.h"
#include "engine/core/Application.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/input/InputModule.h"
#include "engine/input/InputRecorder.h"
#include "engine/input/InputTimeline.h"
#include "engine/input/sdl/SdlEventSource.h"
#include "engine/render/Camera.h"
#include "engine/render/Overlay.h"
#include "engine/render/Screen.h"
#include "engine/render/gl/GlRenderer.h"
#include "engine/render/gl/GlWindow.h"
#include "engine/render/sdl/SdlDevice.h"
#include "engine/store/ContentFolder.h"
#include "game/core/EventManager.h"
#include "game/services/RuntimeInitializer.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <thread>
#include <utility>

namespace app {
namespace {

using Clock = FramePacer::Clock;

// Used by both the fallback simulation and the window's own summary, so that the two report on the
// same object.
constexpr const char* kWatched = "Player";
// Simulate's default seed, so that a recording replays without naming one.
constexpr std::uint32_t kSeed = 1;

float Seconds(Clock::duration duration) {
    return std::chrono::duration<float>(duration).count();
}

// Returns the exit status 1, so that a caller can report and leave in one statement, or keep the
// result in status_ and still finish its clean-up.
int Fail(const std::string& message) {
    std::fprintf(stderr, "runner: %s\n", message.c_str());
    return 1;
}

// The screen has room for a few findings; the terminal gets them all.
void TellReload(StageReload::Outcome outcome, const StageReload& reload,
                const std::filesystem::path& stage) {
    switch (outcome) {
        case StageReload::Outcome::Unchanged:
            return;
        case StageReload::Outcome::Reloaded:
            std::fprintf(stderr, "runner: reloaded %s\n", stage.string().c_str());
            return;
        // Both outcomes leave the old stage running and so share a message. The format adds no
        // line break after the findings.
        case StageReload::Outcome::Refused:
        case StageReload::Outcome::Failed:
            std::fprintf(stderr,
                         "runner: the saved %s does not load; the last good one plays on\n%s",
                         stage.string().c_str(), reload.errors().c_str());
            return;
    }
}

// Takes only the stage, the screen size and the time limit from the arguments; a requested
// recording just gets a notice. The result is the simulation's own status, so falling back is not
// an error in itself.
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
    // The size goes on as text; RunPlay has already refused one that does not parse.
    simulate.screen = arguments.screen;
    // Without a limit, long enough for a shipped stage (60 to 90 s of play) to reach its finish.
    simulate.seconds = arguments.seconds > 0.0 ? arguments.seconds : 180.0;
    return RunSimulate(simulate, keepCoins);
}

// The window, its renderer and the game session it shows.
class WindowGame {
public:
    // The observer is attached before Start makes a session, so events triggered while the first
    // stage loads are counted too.
    WindowGame(const PlayArguments& arguments, SessionPlan plan,
               std::optional<std::pair<int, int>> screen, WindowToolsFactory tools)
        : arguments_(arguments),
          plan_(std::move(plan)),
          toolsFactory_(std::move(tools)),
          screen_(screen),
          busObserver_(engine::Listener<const std::string&, std::string_view>::FromFunction(
              [this](const std::string& name, std::string_view) { ++summary_.events[name]; })) {
        game::EventManager::OnAnyTrigger().AddListener(busObserver_);
    }

    // Takes things down in dependency order: the tools, the recorder and the session go before the
    // runtime, and the observer goes last so that events from the teardown still find it.
    // Resetting an empty pointer does nothing, so this also works after Loop has released the same
    // objects or after a failed start. The members follow in reverse order of declaration, which
    // frees player_ after the runtime whose input source calls it, and the renderer before its
    // window.
    ~WindowGame() {
        tools_.reset();
        recorder_.reset();
        session_.reset();
        runtime_.reset();
        game::EventManager::OnAnyTrigger().RemoveListener(busObserver_);
        engine::DeviceInfo::Install(nullptr);
    }

    // The observer and the input sources hold `this`, so the object has to stay at one address;
    // deleting the copies rules out moves as well.
    WindowGame(const WindowGame&) = delete;
    WindowGame& operator=(const WindowGame&) = delete;

    // A runtime with the session on its first stage, as simulate makes one.
    bool Start(std::string& error) {
        // Seeded before the runtime and the session exist, so that random numbers drawn while they
        // are set up already follow from the seed.
        engine::Random::InitState(kSeed);
        runtime_ = std::make_unique<engine::Runtime>();
        game::RuntimeInitializer::InitializeBeforeSceneLoad();
        session_ = std::make_unique<GameSession>(plan_.list, plan_.first, plan_.build, screen_);
        if (!session_->Begin(error)) {
            // The session is dropped before the runtime it began on, and the caller is left with
            // no half-started game.
            session_.reset();
            runtime_.reset();
            return false;
        }
        return true;
    }

    // Success is judged by the renderer alone: without a window it is never created, and a window
    // without a renderer counts as failure too. The tools are made last because they need an open
    // window.
    bool OpenWindow(std::string& error) {
        window_ = engine::gl::GlWindow::Open("Runner", error);
        if (window_) {
            renderer_ = engine::gl::GlRenderer::Create(window_->context(), error);
        }
        if (renderer_) {
            engine::DeviceInfo::Install(std::make_unique<engine::SdlDevice>());
            if (toolsFactory_) {
                tools_ = toolsFactory_(*window_);
            }
        }
        return renderer_ != nullptr;
    }

    // Sound, the recorder, the window's events and the timeline. The recorder's source comes
    // first, so that each frame's line precedes the input that arrives in that frame.
    void Connect(std::optional<engine::InputTimeline> timeline) {
        // The runtime must exist by now, so Start has to have succeeded.
        engine::UseDeviceAudio(runtime_->Module<engine::AudioModule>());
        if (!arguments_.record.empty()) {
            recorder_ = std::make_unique<engine::InputRecorder>(*runtime_);
            recorder_->NoteScreenSize(engine::Screen::width(), engine::Screen::height());
        }
        events_.AttachTo(*runtime_);
        if (timeline) {
            // The player is kept in a member because the source below reaches it through `this` at
            // every call, long after this method has returned.
            player_ = std::make_unique<engine::InputTimelinePlayer>(std::move(*timeline));
            runtime_->Module<engine::InputModule>().AddSource(
                [this](double time) { player_->ApplyUntil(time); });
        }
    }

    int Loop();

private:
    // Has to run before Loop releases the recorder, as without one it does nothing. A failed save
    // turns the status into 1, even after a session that otherwise went well; a good save leaves
    // an earlier failure standing.
    void SaveRecording() {
        if (!recorder_) {
            return;
        }
        std::string error;
        if (recorder_->Save(arguments_.record, error)) {
            std::printf("runner: saved this session's input to %s\n", arguments_.record.c_str());
        } else {
            status_ = Fail(error);
        }
    }

    // Counts game time, not wall time. The small tolerance absorbs rounding in the summed frame
    // times: with a limit of 10, a clock at 9.9999999999 is already up instead of costing one more
    // frame.
    bool TimeIsUp() const {
        return arguments_.seconds > 0.0 &&
               engine::Time::timeAsDouble() >= arguments_.seconds - 1e-9;
    }

    // The tools draw after the game, so they lie over it, and the capture comes after both, so the
    // PNG shows them. It is read before Present because a frame's pixels need not survive being
    // shown. Without a main camera the frame holds only the tools.
    void Draw(bool capture) {
        window_->BeginFrame();
        if (engine::Camera* camera = engine::Camera::main()) {
            renderer_->Draw(*camera, window_->mapping().area);
        }
        if (tools_) {
            tools_->Draw();
        }
        if (capture) {
            Capture();
        }
        window_->Present();
    }

    void Capture() {
        const engine::gl::FrameImage image = window_->ReadBack();
        std::string error;
        if (!WritePng(arguments_.capture, image.width, image.height, image.rgba, error)) {
            status_ = Fail(error);
            return;
        }
        std::printf("runner: wrote %s (%dx%d)\n", arguments_.capture.c_str(), image.width,
                    image.height);
    }

    // A reference: the caller's arguments must outlive this object, as they do in RunPlay.
    const PlayArguments& arguments_;
    SessionPlan plan_;
    WindowToolsFactory toolsFactory_;
    std::optional<std::pair<int, int>> screen_;
    // Declared before the renderer and the tools, which depend on it, so that it is destroyed
    // after them.
    std::unique_ptr<engine::gl::GlWindow> window_;
    std::unique_ptr<engine::gl::GlRenderer> renderer_;
    std::unique_ptr<WindowTools> tools_;
    // Both functions look up window_ and tools_ when called, not when built, so the source can
    // exist before the window does. It must not be pumped until OpenWindow has succeeded. With
    // tools, events are fetched through them instead of straight from SDL.
    engine::SdlEventSource events_{
        [this] { return window_->mapping(); },
        [this] { return tools_ ? tools_->NextEvent() : engine::SdlEventSource::PollSdl(); }};
    std::unique_ptr<engine::Runtime> runtime_;
    std::unique_ptr<GameSession> session_;
    std::unique_ptr<engine::InputRecorder> recorder_;
    std::unique_ptr<engine::InputTimelinePlayer> player_;
    SimulationSummary summary_;
    engine::Listener<const std::string&, std::string_view> busObserver_;
    WindowHud windowHud_;
    // Reads arguments_ during construction, so it has to stay declared after it.
    StageReload reload_{arguments_.keepPlace};
    // What the game itself put on the overlay in the last frame that ran.
    std::size_t gameOverlayItems_ = 0;
    // Starts at success and only ever changes to 1, so the first failure decides what Loop
    // returns.
    int status_ = 0;
};

// Each turn runs a game frame or, while held, only pumps events; then it acts on the window's
// controls, draws, and sleeps for the rest of the frame. The exits in the middle lead to the same
// ending, so a run that failed still gets its summary and its recording.
int WindowGame::Loop() {
    Clock::time_point previousStart = Clock::now();
    FramePacer pacer(engine::Application::targetFrameRate(), previousStart);
    // The first frame has no previous one to measure from.
    bool firstFrame = true;
    WindowPause pause;
    // Saves are looked for a few times a second, not at every frame.
    Clock::time_point lastLook = previousStart;
    FrameFigures figures(Seconds(pacer.period()));
    // The first frame loads nothing but has no frame before it to be measured from.
    bool firstFigure = true;
    while (true) {
        const Clock::time_point frameStart = Clock::now();
        const Clock::duration sinceLast = frameStart - previousStart;
        // Updated on held turns too, so the first frame after a long pause is given the length of
        // one turn and not of the whole pause.
        previousStart = frameStart;
        // Uses the pause state left by the previous turn: a pause asked for during this frame
        // holds the game from the next turn on. The tools can hold it as well.
        const bool runFrame = !pause.paused() && (!tools_ || tools_->RunsFrame());
        if (runFrame) {
            runtime_->Frame(firstFrame ? Seconds(pacer.period()) : Seconds(sinceLast));
            firstFrame = false;
        } else {
            // Without this a held game would get no events, and could be neither resumed nor quit.
            events_.PumpBetweenFrames();
        }

        const engine::WindowControls controls = events_.TakeControls();
        // A capture needs this last frame drawn.
        const bool timeUp = TimeIsUp();
        // A quit leaves at once, without a capture. When time is up, a requested capture lets the
        // turn go on to Draw and the loop ends after it.
        if (controls.quit || (timeUp && arguments_.capture.empty())) {
            break;
        }
        // Checked after the frame, since a session that began well can still fail later, while
        // frames run.
        if (!session_->error().empty()) {
            status_ = Fail(session_->error());
            break;
        }
        // At 60 frames a second this looks about once in 24 frames. The next wait counts from this
        // look, so a long stall is followed by one look and not by several to catch up. It works
        // during a pause too.
        if (frameStart - lastLook >= std::chrono::milliseconds(400)) {
            lastLook = frameStart;
            TellReload(reload_.Poll(*session_), reload_, session_->stage());
        }
        if (controls.toggleFullscreen) {
            window_->ToggleFullscreen();
        }
        if (controls.toggleDebugOverlay) {
            windowHud_.ToggleDebug();
        }
        // Taken before Apply changes the state, so that a held turn can tell whether the pause
        // display is out of date.
        const bool wasPaused = pause.paused();
        const bool paused = pause.Apply(controls);
        engine::Overlay* overlay = engine::Overlay::Find();
        if (runFrame) {
            // Counted before the window adds its own items, so the number marks where the game's
            // part ends. If the game put 12 items there, a later Truncate(12) removes just what
            // was added on top.
            gameOverlayItems_ = overlay ? overlay->items().size() : 0;
            windowHud_.Draw(paused);
            reload_.Draw();
        } else if (overlay && (paused != wasPaused || controls.toggleDebugOverlay)) {
            // The last frame's overlay stays on screen; only the window's part over it changes.
            overlay->Truncate(gameOverlayItems_);
            windowHud_.Draw(paused);
        }

        // Only a run with a capture gets here with its time up, so the flag also serves as the
        // request for one. Held turns draw as well, which lets the tools and a fullscreen change
        // show.
        Draw(timeUp);
        if (timeUp) {
            break;
        }
        // Taken before the sleep, so the work time covers the frame and its drawing but not the
        // wait.
        const Clock::time_point workDone = Clock::now();
        if (runFrame) {
            windowHud_.AddFrame(Seconds(sinceLast), Seconds(workDone - frameStart),
                                renderer_->stats().drawCalls);
            if (!firstFigure) {
                figures.Add(Seconds(sinceLast), Seconds(workDone - frameStart),
                            renderer_->stats().drawCalls);
            }
            firstFigure = false;
        }
        // Read again every turn, so that a rate the game changes while running takes effect.
        pacer.SetRate(engine::Application::targetFrameRate());
        std::this_thread::sleep_for(pacer.WaitAfterFrame(workDone));
    }

    // Everything the summary needs from the session is read here, before the session and the
    // runtime are released; the text is printed only after that.
    SummarizeEndOfRun({kWatched}, summary_);
    summary_.stage = session_->stage().filename().string();
    summary_.stageNumber = session_->stageNumber();
    summary_.screen = ToString(session_->screen());
    summary_.stagesCleared = session_->stagesCleared();
    SaveRecording();
    recorder_.reset();
    session_.reset();
    // The services save what they keep (the coins) as the runtime goes.
    runtime_.reset();
    std::fputs(FormatSummary(summary_).c_str(), stdout);
    // Nothing is measured when the loop ends during its first frame.
    if (figures.frames() > 0) {
        std::printf("%s\n", figures.Format().c_str());
    }
    return status_;
}

}  // namespace

// A stage list that does not load is not reported; a fixed file in the content folder stands in
// for it, and whether that exists is not checked here. Taking the front relies on a loaded list
// having at least one stage.
std::string DefaultStage() {
    std::string error;
    if (auto list = StageList::Load(StageList::DefaultFile(), error)) {
        return list->stages().front().file.string();
    }
    return (engine::ContentFolder() / "stages" / "first-run.stage.json").string();
}

int RunPlay(const PlayArguments& arguments, bool keepCoins, const WindowToolsFactory& tools) {
    // Parsed before the display is looked for, so that a bad size is an error on the simulated
    // path as well.
    std::optional<std::pair<int, int>> screen;
    if (!arguments.screen.empty()) {
        screen = ParseScreenSize(arguments.screen);
        if (!screen) {
            return Fail("--screen takes WIDTHxHEIGHT in pixels, e.g. 1080x1920");
        }
    }
    // Comes before the claim, so the simulation started here finds the folder not yet claimed by
    // this run.
    if (!engine::gl::DisplayNamed()) {
        return SimulateInstead(arguments, "no display (DISPLAY and WAYLAND_DISPLAY are unset)",
                               keepCoins);
    }
    std::string error;
    // Declared before the game and therefore released after it: what the services save as the
    // runtime goes is written while the folder is still claimed.
    auto claim = ClaimDataFolder(error);
    if (!claim) {
        return Fail(error);
    }
    std::optional<SessionPlan> plan = PlanForStage(arguments.stage, error);
    if (!plan) {
        return Fail(error);
    }
    std::optional<engine::InputTimeline> timeline;
    // Loaded before anything starts, so an unusable file ends the run without a window ever
    // opening.
    if (!arguments.timeline.empty()) {
        auto loaded = engine::InputTimeline::Load(arguments.timeline);
        if (!loaded.timeline) {
            return Fail(loaded.error);
        }
        timeline = std::move(loaded.timeline);
    }
    RecordAnalyticsInDataFolder(true);
    auto game = std::make_unique<WindowGame>(arguments, std::move(*plan), screen, tools);
    // Comes before the window, so a stage that cannot begin is reported as an error and never
    // leads to the simulation.
    if (!game->Start(error)) {
        return Fail(error);
    }
    if (!game->OpenWindow(error)) {
        // The simulation makes a runtime of its own, and claims the folder itself if it keeps
        // coins; only one of each may exist.
        game.reset();
        claim.reset();
        return SimulateInstead(arguments, "cannot open a window (" + error + ")", keepCoins);
    }
    game->Connect(std::move(timeline));
    std::printf(
        "runner: playing %s (tap or Return: the screen's action, R restart, Esc pause, Q quit, "
        "F3 debug figures, %sF11 fullscreen)\n",
        arguments.stage.c_str(), tools ? "F1 inspector, " : "");
    if (!arguments.record.empty()) {
        std::printf("runner: recording this session to %s\n", arguments.record.c_str());
    }
    // Output to a pipe or a file is buffered, and without this the lines above could appear only
    // once the game is over.
    std::fflush(stdout);
    return game->Loop();
}

}  // namespace app
