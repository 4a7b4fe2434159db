#pragma once

#include "engine/core/Event.h"
#include "engine/core/Object.h"

#include <optional>
#include <string>
#include <vector>

namespace engine {
class ParticleSystem;
}  // namespace engine

namespace game {
class RunCharacterController;
class ZombieStageSceneManager;
}  // namespace game

namespace app {

// One run of a stage as the player meets it, from the moment the stage is built:
//   Prompt   the runner waits (its component disabled) under "Tap to start", or "Hold to run"
//            for a runner that does not walk on its own (it runs while a finger is down);
//            a press anywhere or Return starts the run;
//   Running  the HUD's run; the runner's finish leads, `clearDelay` seconds later, to
//   Cleared  the stage-clear screen with the run's coins: a tap or Return asks for the next
//            stage (the coins are saved as the screen appears). Without a `clearDelay` (a
//            stage played outside the stage list) the stage's finale sets the time: with a
//            boss finale (ZombieStageSceneManager) and its confetti, the screen waits until
//            the confetti has burst and its last particle is gone (kFinaleLongestSeconds at
//            most, for a finale that never celebrates); otherwise kClearDelaySeconds;
//   Failed   a second after the runner was defeated or started to fall off the road: a tap or
//            Return asks to retry.
// R asks to retry at any time. A stage without a runner starts Running and stays there.
// Taps arrive as clicks of the UI event system's full-screen element of each screen; the
// requests are for the session (GameSession) to carry out between frames.
class StageFlow {
public:
    enum class Screen { Prompt, Running, Cleared, Failed };
    enum class Request { None, Retry, Next };

    static constexpr double kClearDelaySeconds = 1.0;
    static constexpr double kFinaleLongestSeconds = 30.0;

    // Reads the stage in the active scene (call after building it, before its first frame).
    explicit StageFlow(std::optional<float> clearDelay);
    ~StageFlow();
    StageFlow(const StageFlow&) = delete;
    StageFlow& operator=(const StageFlow&) = delete;

    // Once per frame, after the frame's updates.
    void Update();
    // Adds the current screen's items to the overlay (none while Running).
    void Draw() const;

    Screen screen() const { return screen_; }
    // What the player asked for; stays until the session acts on it.
    Request request() const { return request_; }
    // Coins earned since the stage began (the coin count is kept across stages and retries).
    int coinsThisRun() const;

private:
    void Show(Screen screen);
    void Start();
    void OnPressed(int element);
    void OnClicked(int element);
    // The finish as the bus announces it: a runner may leave the state Finish at once (the
    // zombie player walks on to the boss), and the clear screen still follows.
    void OnFinished();
    // Whether the clear screen is due, the finish being past.
    bool ClearIsDue(double now);

    engine::Ref<game::RunCharacterController> runner_;
    bool hadRunner_ = false;
    bool hold_ = false;
    std::optional<float> clearDelay_;
    engine::Ref<game::ZombieStageSceneManager> finale_;
    // The confetti's particle systems, found once it has burst: the wait then reads no scene.
    std::optional<std::vector<engine::Ref<engine::ParticleSystem>>> confettiSystems_;
    Screen screen_ = Screen::Running;
    Request request_ = Request::None;
    int element_ = 0;  // the UI element of the screen shown; 0 while Running
    int coinsAtStart_ = 0;
    std::optional<double> finishedAt_;
    std::optional<double> troubleSince_;  // defeated or falling since
    std::string failure_;
    engine::Listener<int> pressed_;
    engine::Listener<int> clicked_;
    engine::Listener<> finished_;
};

const char* ToString(StageFlow::Screen screen);

}  // namespace app
