/*
 * Runs an ImGui panel beside the game in one SDL window. NextEvent polls SDL's queue: it acts on
 * F1 itself, offers the rest to ImGui while the panel is open, and returns to the game what
 * neither ImGui nor picking has claimed. Draw builds and renders one ImGui frame from the same
 * state_ that NextEvent toggles and picks into, so a pick shows up in the next Draw.
 */
#include "app/window/ImGuiInspector.h"

#include "app/ObjectPath.h"

#include "engine/input/sdl/SdlEventSource.h"
#include "engine/render/Camera.h"
#include "engine/render/gl/GlWindow.h"

#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>

namespace app {
namespace {

bool IsMouseEvent(const SDL_Event& event) {
    return event.type == SDL_MOUSEMOTION || event.type == SDL_MOUSEBUTTONDOWN ||
           event.type == SDL_MOUSEBUTTONUP || event.type == SDL_MOUSEWHEEL;
}

bool IsKeyboardEvent(const SDL_Event& event) {
    return event.type == SDL_KEYDOWN || event.type == SDL_KEYUP || event.type == SDL_TEXTINPUT;
}

}  // namespace

ImGuiInspector::ImGuiInspector(engine::gl::GlWindow& window,
                               const std::optional<std::string>& openOn)
    : window_(window) {
    // The path is looked up once, here, so an object created later under that path isn't selected.
    if (openOn) {
        state_.Toggle();
        state_.Select(FindByPath(*openOn));
    }
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    // Nothing of the panel's layout is written next to the game.
    ImGui::GetIO().IniFilename = nullptr;
    ImGui::StyleColorsDark();
    // The factory runs with the window's context current.
    ImGui_ImplSDL2_InitForOpenGL(SDL_GL_GetCurrentWindow(), SDL_GL_GetCurrentContext());
    ImGui_ImplOpenGL3_Init("#version 330 core");
}

ImGuiInspector::~ImGuiInspector() {
    // The reverse of the constructor's order: both backends keep their data with the ImGui
    // context, so it has to go last.
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
}

std::optional<engine::WindowEvent> ImGuiInspector::NextEvent() {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_F1) {
            // A held F1 sends repeated key-downs; without this check each would flip the panel
            // again. Repeats are still swallowed by the continue below.
            if (event.key.repeat == 0) {
                state_.Toggle();
            }
            continue;
        }
        if (!state_.open()) {
            return engine::SdlEventSource::FromSdl(event);
        }
        ImGui_ImplSDL2_ProcessEvent(&event);
        const ImGuiIO& io = ImGui::GetIO();
        // The event has already gone to ImGui. The two flags were worked out at the last NewFrame,
        // so they speak of the panel as last drawn.
        if ((IsMouseEvent(event) && io.WantCaptureMouse) ||
            (IsKeyboardEvent(event) && io.WantCaptureKeyboard)) {
            continue;
        }
        if (event.type == SDL_MOUSEBUTTONDOWN && event.button.button == SDL_BUTTON_RIGHT) {
            if (const engine::Camera* camera = engine::Camera::main()) {
                // SDL gives the click in window coordinates, while PickAt is handed the point
                // after the window's mapping to screen coordinates. Without a main camera nothing
                // is picked, but the click is still kept from the game.
                const engine::Vec2 point(static_cast<float>(event.button.x),
                                         static_cast<float>(event.button.y));
                state_.PickAt(*camera, window_.mapping().WindowToScreen(point));
            }
            continue;
        }
        return engine::SdlEventSource::FromSdl(event);
    }
    return std::nullopt;
}

void ImGuiInspector::Draw() {
    if (!state_.open()) {
        return;
    }
    // The backends go first, since they prepare the renderer and feed in size, time and mouse for
    // NewFrame. Render only builds the draw lists; the last call issues the OpenGL commands.
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    panel_.Draw(state_);
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

}  // namespace app
