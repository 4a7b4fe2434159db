/*
 * Runs a scripted character to its finish in a scene built in code, then checks that the coins it
 * earned reached the store's file. RunDemo claims the data folder, reads the old coin count in one
 * short-lived runtime and plays the run in a second. There, DemoRunner's routine sets state and
 * speed, its FixedUpdate turns them into movement and coins, and FinishAnnouncer raises the flag
 * that ends the frame loop. The final save comes after the second runtime is gone, with the folder
 * still claimed.
 */
#include "app/DemoScene.h"

#include "app/AnalyticsRecords.h"
#include "app/DataFolderClaim.h"

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/store/DataFolder.h"
#include "engine/store/PersistentStore.h"
#include "game/core/CharacterPowerManager.h"
#include "game/core/CoinManager.h"
#include "game/core/EventManager.h"
#include "game/core/EventNames.h"
#include "game/runner/RunCharacterAnimationController.h"
#include "game/services/GameAnalytics.h"
#include "game/services/RuntimeInitializer.h"

namespace app {
namespace {

using engine::Log;
using State = game::RunCharacterAnimationController::State;

// The names given to states and transitions must match the parameters added first. No transition
// here reads isDancing or isDull.
engine::AnimatorController* MakeDemoController() {
    using engine::AnimatorCondition;
    auto* controller = engine::DataAssets::Create<engine::AnimatorController>();
    controller->SetName("DemoCharacter");
    for (const char* name : {"isWalking", "isRunning", "isDancing", "isDull"}) {
        controller->AddBool(name);
    }
    controller->AddFloat("WalkMultiplier", 1.0f);
    controller->AddFloat("RunMultiplier", 1.0f);
    controller->AddState("Idle", 2.0f, true);
    controller->AddState("Walk", 1.0f, true, "WalkMultiplier");
    controller->AddState("Run", 0.7f, true, "RunMultiplier");
    controller->defaultState = "Idle";
    controller->AddTransition("Idle", "Walk", {AnimatorCondition::If("isWalking")});
    controller->AddTransition("Walk", "Run", {AnimatorCondition::If("isRunning")});
    controller->AddTransition("Idle", "Run", {AnimatorCondition::If("isRunning")});
    controller->AddAnyStateTransition(
        "Idle", {AnimatorCondition::IfNot("isWalking"), AnimatorCondition::IfNot("isRunning")});
    return controller;
}

// Drives its character along +z through idle, walk and run to the finish, earning a coin every
// two units of road.
class DemoRunner : public game::RunCharacterAnimationController {
public:
    void Start() override {
        RunCharacterAnimationController::Start();
        StartRoutine(Script());
    }

    void FixedUpdate() override {
        RunCharacterAnimationController::FixedUpdate();
        // Movement waits for the script: in other states, such as Finish, this step neither moves
        // the runner nor earns coins.
        if (CurrentState() != State::Walking && CurrentState() != State::Running) {
            return;
        }
        transform()->Translate({0.0f, 0.0f, speed * engine::Time::deltaTime()});
        if (transform()->position().z >= nextCoinAt_) {
            // One coin at most per step, at z = 2, 4, 6 and so on. Moving the mark by two, instead
            // of setting it from the position, keeps overshoot from shifting later coins.
            nextCoinAt_ += 2.0f;
            game::CoinManager::Instance()->Earn(1);
        }
    }

private:
    // Half a second of waiting, two seconds at speed 2 (about 4 units), then speed 6 until z
    // reaches 30, roughly 4.3 seconds more from a start at z = 0.
    engine::Routine Script() {
        co_await engine::WaitForSeconds{0.5f};
        speed = 2.0f;
        SetCurrentState(State::Walking);
        SetWalkingAnimationSpeed(speed * 0.5f);
        Report();
        co_await engine::WaitForSeconds{2.0f};
        speed = 6.0f;
        SetCurrentState(State::Running);
        SetRunningAnimationSpeed(speed * 0.25f);
        Report();
        // Polls the position that FixedUpdate advances, so the finish depends on the distance
        // covered and not on a fixed time.
        co_await engine::WaitUntil{[this] { return transform()->position().z >= 30.0f; }};
        SetCurrentState(State::Finish);
    }

    void Report() {
        Log::Format("t={0:.2f}s state={1} speed={2} z={3:.2f}", engine::Time::time(),
                    game::ToString(CurrentState()), speed, transform()->position().z);
    }

    float nextCoinAt_ = 2.0f;
};

// Hears the finish on the bus and reports the run.
class FinishAnnouncer : public engine::Component {
public:
    bool finished = false;

    void OnEnable() override {
        game::EventManager::Instance()->StartListening(
            game::EventNames::OnFinished,
            engine::Listener<>::Bind(this, &FinishAnnouncer::OnFinished));
    }
    void OnDisable() override {
        // Binds the same object and method as OnEnable, so that the bus can match the listener to
        // remove.
        game::EventManager::Instance()->StopListening(
            game::EventNames::OnFinished,
            engine::Listener<>::Bind(this, &FinishAnnouncer::OnFinished));
    }

private:
    void OnFinished() {
        finished = true;
        Log::Format("EventName_OnFinished heard at t={0:.2f}s; coins now {1}", engine::Time::time(),
                    game::CoinManager::Instance()->GetCurrentCoinString());
    }
};

}  // namespace

int RunDemo(const std::filesystem::path& dataFolder) {
    // Comes before the claim, because ClaimDataFolder locks whatever folder is set at that moment.
    engine::SetDataFolder(dataFolder);
    std::string claimError;
    // Stays in scope until the function returns, so the claim still covers the Save at the end.
    const auto claim = ClaimDataFolder(claimError);
    if (!claim) {
        Log::Error("demo: " + claimError);
        return 1;
    }
    RecordAnalyticsInDataFolder(true);
    // The count is copied out before this runtime is destroyed at the end of the lambda.
    const int coinsBefore = [] {
        engine::Runtime runtime;
        return game::CoinManager::Instance()->CurrentCoin();
    }();
    // Outlives the block below, since the announcer belongs to the runtime that ends there.
    bool finished = false;
    {
        engine::Runtime runtime;
        game::RuntimeInitializer::InitializeBeforeSceneLoad();
        game::GameAnalytics::Instance()->StageStarted("demo");
        Log::Format("demo: coins restored from the store: {0}", coinsBefore);
        Log::Format("demo: runner power {0}",
                    game::CharacterPowerManager::Instance()->CurrentPower());
        auto* announcer = engine::GameObject::Create("Announcer")->AddComponent<FinishAnnouncer>();
        engine::GameObject* character = engine::GameObject::Create("Runner");
        character->AddComponent<engine::Animator>()->SetController(MakeDemoController());
        character->AddComponent<DemoRunner>();

        const float frame = 1.0f / 60.0f;
        // At most 1200 frames of 1/60 s, or 20 s of game time, so a run that does not finish still
        // ends.
        for (int i = 0; i < 60 * 20 && !announcer->finished; ++i) {
            runtime.Frame(frame);
        }
        finished = announcer->finished;
        Log::Format("demo: {0} frames, {1:.2f}s of game time", engine::Time::frameCount(),
                    engine::Time::time());
    }
    // The runtime's shutdown destroyed the coin service, which saved the count; what it could not
    // save is still pending, so a second Save tells whether the coins reached the file.
    engine::PersistentStore& store = engine::PersistentStore::Current();
    const int coins = store.GetInt(game::CoinManager::PREFS_KEY_COIN);
    if (!store.Save()) {
        // With 10 coins before the run and 25 now, this reports 15 lost.
        Log::Error(Log::Compose("demo: coins NOT saved ({0}); {1} coins this run are lost",
                                store.CanSave() ? "the save failed" : store.SavingOffReason(),
                                coins - coinsBefore));
        return 1;
    }
    Log::Format("demo: coins saved in {0}: {1} (earned {2} this run)", store.file().string(), coins,
                coins - coinsBefore);
    // A run cut off by the frame limit returns 1 even though its coins were saved.
    return finished ? 0 : 1;
}

}  // namespace app
