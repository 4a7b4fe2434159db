#pragma once

#include "app/Simulator.h"
#include "app/WindowHud.h"
#include "app/WindowPause.h"
#include "engine/core/Event.h"
#include "engine/input/sdl/SdlEventSource.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace engine {
class Runtime;
namespace gl {
class GlRenderer;
class GlWindow;
}  // namespace gl
}  // namespace engine

namespace web {

// The game on the page's canvas: the window game's session, screens, HUD, pause and sound, but
// stepped by the browser, one frame per animation frame it asks for (Frame), instead of by a
// blocking loop. Frames last what the browser measured between them. Coins are kept in the
// persistent store, which the data folder's sync writes to IndexedDB after each save.
class BrowserGame {
public:
    BrowserGame(app::SessionPlan plan, std::pair<int, int> screen);
    ~BrowserGame();
    BrowserGame(const BrowserGame&) = delete;
    BrowserGame& operator=(const BrowserGame&) = delete;

    // Builds the first stage, opens the canvas's context and sound; false with the reason.
    bool Start(std::string& error);

    // One frame, `now` in milliseconds of the page's clock. False once the game is over (the
    // player quit, or a stage could not be built: the reason is in error()).
    bool Frame(double nowMs);

    const std::string& error() const { return error_; }

    // Where the game stands, as one line of JSON: game time, frames, stage file and its place
    // in the list, the screen shown, stages cleared, coins, the count of each bus event and the
    // runner's place across the road (null without one).
    std::string StateJson() const;

private:
    void Draw();

    app::SessionPlan plan_;
    std::pair<int, int> screen_;
    std::unique_ptr<engine::gl::GlWindow> window_;
    std::unique_ptr<engine::gl::GlRenderer> renderer_;
    engine::SdlEventSource events_;
    std::unique_ptr<engine::Runtime> runtime_;
    std::unique_ptr<app::GameSession> session_;
    app::SimulationSummary summary_;
    engine::Listener<const std::string&, std::string_view> busObserver_;
    app::WindowHud windowHud_;
    app::WindowPause pause_;
    std::optional<double> previousMs_;
    std::size_t gameOverlayItems_ = 0;
    std::string error_;
};

}  // namespace web
