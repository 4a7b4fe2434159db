// The game in a browser page: loads the saved data from IndexedDB, then plays the stage list
// from its first stage on the page's canvas, one frame per animation frame.
#include "BrowserGame.h"
#include "PageSimulation.h"

#include "app/AnalyticsRecords.h"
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

// The page shows what stopped the game where the canvas would be; the console has it too.
void ShowOnPage(const std::string& message) {
    std::fprintf(stderr, "runner: %s\n", message.c_str());
    EM_ASM({ Module.setStatus("The game stopped: " + UTF8ToString($0)); }, message.c_str());
}

void Frame() {
    if (!Game()->Frame(emscripten_get_now())) {
        if (!Game()->error().empty()) {
            ShowOnPage(Game()->error());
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
        ShowOnPage(error);
        return;
    }
    app::RecordAnalyticsInDataFolder(true);
    const std::pair<int, int> screen = ChooseScreen();
    Game() = std::make_unique<web::BrowserGame>(std::move(*plan), screen);
    if (!Game()->Start(error)) {
        ShowOnPage(error);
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

int main() {
    if (!web::SimulateIfAsked() && !web::RenderIfAsked()) {
        engine::LoadDataFolder(Start);
    }
    return 0;
}
