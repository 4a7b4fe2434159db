/*
 * Runs the screens of one stage: prompt, running, then cleared or failed. Show keeps one tap
 * element for each screen but the running one, and UI events, keys and the runner's state, read in
 * Update, move the flow on. The finish event only notes its time; Update decides later when the
 * clear is shown. A request for the next stage or a retry is stored in `request_`, after which
 * Update does nothing more.
 */
#include "app/StageFlow.h"

#include "app/StageScreens.h"
#include "engine/core/DataAsset.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/ui/UiEventSystem.h"
#include "game/core/CoinManager.h"
#include "game/core/EventManager.h"
#include "game/core/EventNames.h"
#include "game/runner/RunCharacterController.h"
#include "game/zombie/ZombieStageSceneManager.h"

#include <algorithm>

namespace app {
namespace {

using State = game::RunCharacterAnimationController::State;

// How long a runner is down or falling before the run counts as failed: long enough for a
// defeat to be seen and for a drop onto a lower part of the road to land.
constexpr double kFailAfterSeconds = 1.0;

int CurrentCoins() {
    const auto* coins = engine::DataAssets::FindFirstOfType<game::CoinManager>();
    return coins ? coins->CurrentCoin() : 0;
}

}  // namespace

const char* ToString(StageFlow::Screen screen) {
    switch (screen) {
        case StageFlow::Screen::Prompt:
            return "prompt";
        case StageFlow::Screen::Running:
            return "running";
        case StageFlow::Screen::Cleared:
            return "cleared";
        case StageFlow::Screen::Failed:
            return "failed";
    }
    return "running";
}

// Needs a UiEventSystem already in place. The coins are noted here so that coinsThisRun can tell
// the run's own gain: 120 at the start and 150 now give 30.
StageFlow::StageFlow(std::optional<float> clearDelay)
    : clearDelay_(clearDelay),
      finale_(engine::FindObjectOfType<game::ZombieStageSceneManager>()),
      coinsAtStart_(CurrentCoins()),
      pressed_(engine::Listener<int>::FromFunction([this](int id) { OnPressed(id); })),
      clicked_(engine::Listener<int>::FromFunction([this](int id) { OnClicked(id); })),
      finished_(engine::Listener<>::FromFunction([this] { OnFinished(); })) {
    engine::UiEventSystem& ui = *engine::UiEventSystem::Find();
    ui.onPressed().AddListener(pressed_);
    ui.onClicked().AddListener(clicked_);
    game::EventManager::Instance()->StartListening(game::EventNames::OnFinished, finished_);
    auto* runner = engine::FindObjectOfType<game::RunCharacterController>();
    // Without a runner there is no prompt, and since `hadRunner_` is set only below, Update does
    // not take the stage for a failed one.
    if (!runner) {
        return;
    }
    runner_ = runner;
    hadRunner_ = true;
    hold_ = !runner->autoWalking;
    // Before its first frame: it neither moves nor falls until the run starts.
    runner->SetEnabled(false);
    Show(Screen::Prompt);
}

StageFlow::~StageFlow() {
    // The runtime or the UI system may already be gone, so each is looked up before its listeners
    // are removed.
    if (engine::Runtime::TryCurrent()) {
        game::EventManager::Instance()->StopListening(game::EventNames::OnFinished, finished_);
    }
    if (engine::UiEventSystem* ui = engine::UiEventSystem::Find()) {
        ui->onPressed().RemoveListener(pressed_);
        ui->onClicked().RemoveListener(clicked_);
        ui->Remove(element_);
    }
}

int StageFlow::coinsThisRun() const {
    return CurrentCoins() - coinsAtStart_;
}

void StageFlow::Show(Screen screen) {
    engine::UiEventSystem& ui = *engine::UiEventSystem::Find();
    // The old element goes first, so a late event for it no longer matches `element_`; 0 stands
    // for none.
    ui.Remove(element_);
    element_ = 0;
    screen_ = screen;
    if (screen != Screen::Running) {
        element_ = ui.Add({screens::TapArea(), ToString(screen), "screen", true});
    }
}

void StageFlow::Start() {
    if (game::RunCharacterController* runner = runner_.get()) {
        runner->SetEnabled(true);
    }
    Show(Screen::Running);
}

void StageFlow::OnPressed(int element) {
    // The prompt answers to the press itself, while the end screens wait for the click.
    if (element == element_ && screen_ == Screen::Prompt) {
        Start();
    }
}

void StageFlow::OnFinished() {
    if (screen_ == Screen::Running && runner_) {
        // The first finish counts; a repeated event does not push the clear back.
        finishedAt_ = finishedAt_.value_or(engine::Time::timeAsDouble());
    }
}

void StageFlow::OnClicked(int element) {
    if (element != element_ || request_ != Request::None) {
        return;
    }
    if (screen_ == Screen::Cleared) {
        request_ = Request::Next;
    } else if (screen_ == Screen::Failed) {
        request_ = Request::Retry;
    }
}

void StageFlow::Update() {
    using engine::Input;
    using engine::KeyCode;
    if (request_ != Request::None) {
        return;
    }
    // A retry by key works on each screen, also during the run.
    if (Input::GetKeyDown(KeyCode::R)) {
        request_ = Request::Retry;
        return;
    }
    const bool confirm = Input::GetKeyDown(KeyCode::Return);
    switch (screen_) {
        case Screen::Prompt:
            if (confirm) {
                Start();
            }
            return;
        case Screen::Cleared:
            request_ = confirm ? Request::Next : Request::None;
            return;
        case Screen::Failed:
            request_ = confirm ? Request::Retry : Request::None;
            return;
        case Screen::Running:
            break;
    }
    if (!runner_) {
        // A runner destroyed during the run leaves nothing to play.
        if (hadRunner_) {
            failure_ = "The runner is gone";
            Show(Screen::Failed);
        }
        return;
    }
    const double now = engine::Time::timeAsDouble();
    const State state = runner_->CurrentState();
    // Checked before the runner's state, so a runner that falls or dies after finishing still
    // clears the stage.
    if (finishedAt_) {
        if (ClearIsDue(now)) {
            if (auto* coins = engine::DataAssets::FindFirstOfType<game::CoinManager>()) {
                coins->Save();
            }
            Show(Screen::Cleared);
        }
        return;
    }
    if (state == State::Dead || state == State::Falling) {
        // The timer starts when the trouble is first seen and carries over from falling to dead:
        // trouble from 12.0 s on fails at 13.0 s, while a runner in another state by 12.6 s
        // reaches the reset below.
        troubleSince_ = troubleSince_.value_or(now);
        if (now - *troubleSince_ >= kFailAfterSeconds - 1e-9) {
            failure_ = state == State::Dead ? "Defeated" : "Fell off the road";
            Show(Screen::Failed);
        }
        return;
    }
    troubleSince_.reset();
}

// A delay given to the constructor decides alone: with 2 s, a finish at 30 s is due from 32 s.
// Otherwise the finale's confetti decides, or a fixed delay when there is none.
bool StageFlow::ClearIsDue(double now) {
    const double since = now - *finishedAt_ + 1e-9;
    if (clearDelay_) {
        return since >= *clearDelay_;
    }
    const engine::GameObject* confetti = finale_ ? finale_->confetti.get() : nullptr;
    if (!confetti) {
        return since >= kClearDelaySeconds;
    }
    // Caps the wait, in case the confetti is not activated or keeps playing.
    if (since >= kFinaleLongestSeconds) {
        return true;
    }
    if (!confetti->activeInHierarchy()) {
        return false;
    }
    // Collected once, on the first check that finds the confetti active; systems added later are
    // not waited for. A destroyed one counts as finished, and an empty list clears at once.
    if (!confettiSystems_) {
        confettiSystems_.emplace();
        for (engine::ParticleSystem* system :
             confetti->GetComponentsInChildren<engine::ParticleSystem>()) {
            confettiSystems_->emplace_back(system);
        }
    }
    return std::none_of(confettiSystems_->begin(), confettiSystems_->end(),
                        [](const engine::Ref<engine::ParticleSystem>& system) {
                            return system && system->IsAlive();
                        });
}

void StageFlow::Draw() const {
    switch (screen_) {
        case Screen::Prompt:
            screens::DrawPrompt(hold_);
            return;
        case Screen::Cleared:
            screens::DrawCleared(coinsThisRun(), CurrentCoins());
            return;
        case Screen::Failed:
            screens::DrawFailed(failure_);
            return;
        case Screen::Running:
            return;
    }
}

}  // namespace app
