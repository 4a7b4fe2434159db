#pragma once

#include "app/Hud.h"
#include "app/StageFlow.h"
#include "app/StageList.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace app {

// The game as a player meets it, in the current runtime, the same in a window and headless:
// stages played one after another in the order of a stage list. Begin builds the first stage;
// from then on the session acts on what the player asks on a stage's screens (StageFlow) at the
// start of the next frame, before anything else of that frame runs: a retry builds the stage
// again, a clear builds the next one (the first after the last, or after a stage outside the
// list). Each build replaces the active scene; the services and the runtime's modules carry
// over, so the coin count and the power run on across stages and retries. Every frame it updates
// the stage's flow and draws the HUD and the screen shown. The game's analytics hear from it when
// a run starts (its prompt is left; the stage under its file's name without ".stage.json") and
// when it fails, whatever failed it; a clear they hear on the bus.
//
// Registers frame systems in the runtime that exists when it is made; destroy it before the
// runtime.
class GameSession {
public:
    // Builds a stage into the (empty) active scene; false with the reason in `error`.
    using Builder = std::function<bool(const std::filesystem::path& stage, std::string& error)>;

    // `screen`, when given, replaces the screen size that each stage's settings set.
    GameSession(StageList list, std::filesystem::path first, Builder build,
                std::optional<std::pair<int, int>> screen = std::nullopt);
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    // Builds the first stage; call before the first frame. False with the reason.
    bool Begin(std::string& error);

    // Builds the stage shown anew (a designer's reload), as a retry does; false with the reason,
    // and an empty scene, when it cannot be built.
    bool Rebuild(std::string& error) { return Build(stage_, index_, error); }
    // The same from another file, in place of the stage shown, which keeps its name and its
    // place in the list: a designer's last good copy of a stage whose saved file does not build.
    bool RebuildFrom(const std::filesystem::path& file, std::string& error) {
        return Build(stage_, index_, error, file);
    }

    const std::filesystem::path& stage() const { return stage_; }
    // The stage's place in the list, from 1; 0 for a stage outside it.
    int stageNumber() const { return index_ + 1; }
    StageFlow::Screen screen() const;
    int stagesCleared() const { return cleared_; }
    // Stages built so far, the first, retries and the stages after it.
    int builds() const { return builds_; }
    // Why a stage the player asked for could not be built; the game cannot go on.
    const std::string& error() const { return error_; }

    Hud& hud() { return hud_; }
    // Runs that nobody looks at (playtests) skip drawing the HUD, whose reading walks the scene
    // every frame; its pops and the screens' drawing go on.
    void SetHudDrawn(bool drawn) { hudDrawn_ = drawn; }
    StageFlow* flow() { return flow_.get(); }

private:
    // Builds `source` (the stage's own file when empty) as `stage`.
    bool Build(std::filesystem::path stage, int index, std::string& error,
               const std::filesystem::path& source = {});
    void FrameStart();
    void AfterUpdate();
    void ReportToAnalytics();
    void Draw();

    StageList list_;
    Builder build_;
    std::optional<std::pair<int, int>> screenSize_;
    std::filesystem::path stage_;
    int index_ = -1;
    int cleared_ = 0;
    int builds_ = 0;
    std::string error_;
    Hud hud_;
    bool hudDrawn_ = true;
    std::unique_ptr<StageFlow> flow_;
    // The flow's screen the analytics last heard of; none since the stage was built.
    std::optional<StageFlow::Screen> reported_;
    std::vector<int> systems_;
};

// A Builder for stage files with the game's components. It destroys the templates and assets of
// the stage it built before, so that a long session keeps one stage's worth of them. The
// loader logs every finding of a stage that cannot be built; the error says so in one line.
GameSession::Builder StageFileLoader();

}  // namespace app
