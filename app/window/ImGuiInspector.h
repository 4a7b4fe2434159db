#pragma once

#include "app/InspectorState.h"
#include "app/WindowTools.h"
#include "app/window/InspectorPanel.h"

#include <memory>
#include <optional>
#include <string>

namespace app {

// The live inspector in the window, on Dear ImGui: F1 opens and closes it. While open it takes
// the mouse over its panel and the keyboard while a field has focus, and a right click on the
// game's picture picks the object under it; everything else reaches the game. Owns ImGui's
// context and its SDL2 and OpenGL 3 backends for the window's lifetime.
class ImGuiInspector : public WindowTools {
public:
    // With `openOn`, it starts open, with the object at that path (ObjectPath) selected when the
    // path names one.
    ImGuiInspector(engine::gl::GlWindow& window, const std::optional<std::string>& openOn);
    ~ImGuiInspector() override;
    ImGuiInspector(const ImGuiInspector&) = delete;
    ImGuiInspector& operator=(const ImGuiInspector&) = delete;

    std::optional<engine::WindowEvent> NextEvent() override;
    bool RunsFrame() override { return state_.TakeFrame(); }
    void Draw() override;

    static std::unique_ptr<WindowTools> Make(engine::gl::GlWindow& window,
                                             const std::optional<std::string>& openOn) {
        return std::make_unique<ImGuiInspector>(window, openOn);
    }

private:
    engine::gl::GlWindow& window_;
    InspectorState state_;
    InspectorPanel panel_;
};

}  // namespace app
