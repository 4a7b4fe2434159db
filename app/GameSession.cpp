/*
 * Plays stages in sequence by hooking three functions into the runtime's frame phases. FrameStart
 * acts on the flow's request, AfterUpdate advances the flow, the analytics and the HUD, and Draw
 * puts HUD and flow on screen. The first build, a retry, the next stage and a reload all go
 * through Build, which swaps the scene and makes a new StageFlow. A failed build leaves no flow,
 * and the frame functions then skip the stage's work. StageFileLoader supplies a builder that
 * reads stage files and first clears away the previous stage's templates and assets.
 */
#include "app/GameSession.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/render/Screen.h"
#include "engine/scene/StageLoader.h"
#include "engine/ui/UiEventSystem.h"
#include "game/GameComponents.h"
#include "game/core/CharacterPowerManager.h"
#include "game/core/CoinManager.h"
#include "game/services/GameAnalytics.h"

#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <string_view>

namespace app {
namespace {

// "first-run" for "content/stages/first-run.stage.json".
std::string StageName(const std::filesystem::path& stage) {
    std::string name = stage.filename().string();
    // The order matters: .json has to go before .stage is at the end of the name.
    for (std::string_view suffix : {".json", ".stage"}) {
        if (name.ends_with(suffix)) {
            name.resize(name.size() - suffix.size());
        }
    }
    return name;
}

}  // namespace

GameSession::GameSession(StageList list, std::filesystem::path first, Builder build,
                         std::optional<std::pair<int, int>> screen)
    : list_(std::move(list)),
      build_(std::move(build)),
      screenSize_(screen),
      stage_(std::move(first)),
      index_(list_.IndexOf(stage_)) {
    engine::Runtime& runtime = engine::Runtime::Current();
    // Each after the engine's own work in its phase: the UI event system's presses come before
    // the session's change of stage, the camera rig before the HUD is drawn.
    engine::UiEventSystem::Find();
    namespace order = engine::SystemOrder;
    systems_.push_back(runtime.AddSystem(engine::FramePhase::FrameStart, order::UiEvents + 10,
                                         [this](float) { FrameStart(); }));
    systems_.push_back(runtime.AddSystem(engine::FramePhase::AfterUpdate, order::Particles + 10,
                                         [this](float) { AfterUpdate(); }));
    systems_.push_back(runtime.AddSystem(engine::FramePhase::AfterLateUpdate, order::CameraRig + 10,
                                         [this](float) { Draw(); }));
}

GameSession::~GameSession() {
    flow_.reset();
    // The callbacks capture `this`, so they must be removed if the runtime lives on; if it is
    // already gone there is nothing to remove.
    if (engine::Runtime* runtime = engine::Runtime::TryCurrent()) {
        for (int id : systems_) {
            runtime->RemoveSystem(id);
        }
    }
}

bool GameSession::Begin(std::string& error) {
    // The session keeps the counters, so that the HUD hears their first change.
    game::CoinManager::Instance();
    game::CharacterPowerManager::Instance();
    return Build(stage_, index_, error);
}

StageFlow::Screen GameSession::screen() const {
    return flow_ ? flow_->screen() : StageFlow::Screen::Running;
}

bool GameSession::Build(std::filesystem::path stage, int index, std::string& error,
                        const std::filesystem::path& source) {
    // The old flow goes first. If the builder then fails, flow_ stays null, screen() answers
    // Running, and stage_ and index_ still name the stage before.
    flow_.reset();
    engine::Runtime::Current().LoadEmptyScene(stage.stem().string());
    if (!build_(source.empty() ? stage : source, error)) {
        return false;
    }
    // Reached only after a successful build, so builds_ leaves out failed attempts.
    stage_ = std::move(stage);
    index_ = index;
    ++builds_;
    // Has to follow the builder, since loading a stage applies that stage's own screen size.
    if (screenSize_) {
        engine::Screen::SetResolution(screenSize_->first, screenSize_->second);
    }
    // A stage outside the list has no delay of its own: its finale decides.
    const std::optional<float> clearDelay =
        index >= 0 ? std::optional(list_.stages()[static_cast<std::size_t>(index)].clearDelay)
                   : std::nullopt;
    flow_ = std::make_unique<StageFlow>(clearDelay);
    hud_.StageBegan(stageNumber());
    // An empty value differs from every screen, so a retry that reaches Running again is reported
    // as a new start.
    reported_.reset();
    return true;
}

void GameSession::FrameStart() {
    // Once a failed retry or next stage has set error_, it stays set and no further request is
    // acted on.
    if (!flow_ || !error_.empty()) {
        return;
    }
    switch (flow_->request()) {
        case StageFlow::Request::None:
            return;
        case StageFlow::Request::Retry:
            // Build destroys the flow whose request is being handled, so nothing may touch the old
            // flow after this.
            Build(stage_, index_, error_);
            return;
        case StageFlow::Request::Next: {
            // Counts a clear when the request for the next stage is handled, not when the finish
            // is reached.
            ++cleared_;
            const int next = list_.Next(index_);
            Build(list_.stages()[static_cast<std::size_t>(next)].file, next, error_);
            return;
        }
    }
}

void GameSession::AfterUpdate() {
    if (flow_) {
        flow_->Update();
        ReportToAnalytics();
    }
    hud_.Update();
}

void GameSession::ReportToAnalytics() {
    const StageFlow::Screen now = flow_->screen();
    // AfterUpdate calls this repeatedly, so a screen is reported once per change. Screens other
    // than Running and Failed are remembered but send nothing.
    if (reported_ == now) {
        return;
    }
    reported_ = now;
    if (now == StageFlow::Screen::Running) {
        game::GameAnalytics::Instance()->StageStarted(StageName(stage_));
    } else if (now == StageFlow::Screen::Failed) {
        game::GameAnalytics::Instance()->StageFailed();
    }
}

void GameSession::Draw() {
    if (hudDrawn_) {
        hud_.Draw();
    }
    if (flow_) {
        flow_->Draw();
    }
}

GameSession::Builder StageFileLoader() {
    struct Loaded {
        std::vector<engine::Ref<engine::GameObject>> templates;
        std::vector<engine::Ref<engine::DataAsset>> assets;
    };
    // Shared, because std::function may copy the lambda and the copies must see the same lists.
    auto loaded = std::make_shared<Loaded>();
    return [loaded](const std::filesystem::path& stage, std::string& error) {
        for (const auto& held : loaded->templates) {
            // Null when the object is already gone, for instance when an earlier template's holder
            // took this one with it.
            if (engine::GameObject* root = held.get()) {
                // The stage's inactive holder in the template scene goes with its templates.
                engine::Transform* holder = root->transform()->parent();
                (holder ? holder->gameObject() : root)->DestroyImmediate();
            }
        }
        for (const auto& held : loaded->assets) {
            if (engine::DataAsset* asset = held.get()) {
                asset->DestroyImmediate();
            }
        }
        // Emptied before loading, so a failed load does not leave entries of destroyed objects
        // behind.
        loaded->templates.clear();
        loaded->assets.clear();
        game::RegisterGameComponents();
        engine::StageLoadResult result = engine::LoadStage(stage);
        if (!result.ok()) {
            const auto errors =
                std::count_if(result.diagnostics.begin(), result.diagnostics.end(),
                              [](const auto& d) { return d.severity == engine::Severity::Error; });
            error = fmt::format("{} cannot be loaded: {} error(s), logged above", stage.string(),
                                errors);
            return false;
        }
        for (const auto& [name, root] : result.templates) {
            loaded->templates.push_back(root);
        }
        loaded->assets = std::move(result.assets);
        return true;
    };
}

}  // namespace app
