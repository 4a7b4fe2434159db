// The game in a browser page: loads the saved data from IndexedDB, then plays the stage list
// from its first stage on the page's canvas, one frame per animation frame.
#include "BrowserGame.h"

#include "app/AnalyticsRecords.h"
#include "app/Commands.h"
#include "app/Play.h"
#include "app/ScreenSize.h"
#include "engine/store/DataFolderSync.h"

#include <emscripten.h>

// EM_ASM's JavaScript names its arguments $0, $1...
#pragma clang diagnostic ignored "-Wdollar-in-identifier-extension"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace {

std::unique_ptr<web::BrowserGame>& Game() {
    static std::unique_ptr<web::BrowserGame> game;
    return game;
}

// The Screen in CSS pixels: the page's own size on a phone held upright; a portrait band of the
// page's height on a wider one (the letterbox fills the rest). The page may name it instead
// (Module.screenSize, "WIDTHxHEIGHT"), as the browser test does to match a native screenshot.
std::pair<int, int> ChooseScreen() {
    char* named = reinterpret_cast<char*>(
        EM_ASM_INT({ return Module.screenSize ? stringToNewUTF8(String(Module.screenSize)) : 0; }));
    if (named != nullptr) {
        const std::optional<std::pair<int, int>> size = app::ParseScreenSize(named);
        std::free(named);
        if (size) {
            return *size;
        }
        std::fprintf(stderr, "runner: Module.screenSize takes WIDTHxHEIGHT; using the page's\n");
    }
    const int width = EM_ASM_INT({ return Math.max(1, Math.round(window.innerWidth)); });
    const int height = EM_ASM_INT({ return Math.max(1, Math.round(window.innerHeight)); });
    return {std::min(width, height * 9 / 16), height};
}

void Frame() {
    if (!Game()->Frame(emscripten_get_now())) {
        if (!Game()->error().empty()) {
            std::fprintf(stderr, "runner: %s\n", Game()->error().c_str());
        }
        emscripten_cancel_main_loop();
        Game().reset();
        std::printf("runner: the game is over; reload the page to play again\n");
    }
}

void Start() {
    std::string error;
    std::optional<app::SessionPlan> plan = app::PlanForStage(app::DefaultStage(), error);
    if (!plan) {
        std::fprintf(stderr, "runner: %s\n", error.c_str());
        return;
    }
    app::RecordAnalyticsInDataFolder(true);
    const std::pair<int, int> screen = ChooseScreen();
    Game() = std::make_unique<web::BrowserGame>(std::move(*plan), screen);
    if (!Game()->Start(error)) {
        std::fprintf(stderr, "runner: %s\n", error.c_str());
        Game().reset();
        return;
    }
    std::printf("runner: playing %s at %dx%d\n", app::DefaultStage().c_str(), screen.first,
                screen.second);
    emscripten_set_main_loop(Frame, 0, false);
}

}  // namespace

// Where the game stands, for the page and its tests: BrowserGame::StateJson, or "null" before
// the game started and after it ended. The text lives until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* runner_state() {
    static std::string state;
    state = Game() ? Game()->StateJson() : "null";
    return state.c_str();
}

namespace {

// The page's other use, for comparing the browser's arithmetic with the native build's: when it
// names Module.simulate (seconds) and Module.timeline (an input timeline's text), the first
// stage is simulated headless as `runner simulate STAGE --timeline FILE --seconds S --trace
// /trace.jsonl --watch Player --screen 540x960` would, in a store of its own; the summary goes
// to the console and Module.simulated is set to the exit status.
bool SimulateIfAsked() {
    const double seconds = EM_ASM_DOUBLE({ return Module.simulate ? Number(Module.simulate) : 0; });
    if (!(seconds > 0.0)) {
        return false;
    }
    char* timeline = reinterpret_cast<char*>(
        EM_ASM_INT({ return stringToNewUTF8(String(Module.timeline || "")); }));
    const std::string timelineFile = "/timeline.jsonl";
    if (std::FILE* file = std::fopen(timelineFile.c_str(), "wb")) {
        std::fputs(timeline, file);
        std::fclose(file);
    }
    std::free(timeline);
    app::SimulateArguments arguments;
    arguments.stage = app::DefaultStage();
    arguments.timeline = timelineFile;
    arguments.seconds = seconds;
    arguments.trace = "/trace.jsonl";
    arguments.watch = {"Player"};
    arguments.screen = "540x960";
    const int status = app::RunSimulate(arguments, false);
    std::fflush(stdout);
    EM_ASM({ Module.simulated = $0; }, status);
    return true;
}

}  // namespace

int main() {
    if (!SimulateIfAsked()) {
        engine::LoadDataFolder(Start);
    }
    return 0;
}
