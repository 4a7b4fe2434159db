#include "engine/render/Screen.h"
#include "engine/render/gl/GlWindow.h"

namespace engine::gl {

// The browser's form: the window is the page's canvas, sized by the page's CSS and by the
// device's pixel ratio; the browser paces and presents frames, so there is no swap interval.
std::unique_ptr<GlWindow> GlWindow::Open(const std::string& title, std::string& error) {
    GlContext::WindowOptions options;
    options.title = title;
    options.width = Screen::width();
    options.height = Screen::height();
    options.visible = true;
    std::unique_ptr<GlContext> context = GlContext::Create(options, error);
    if (!context) {
        return nullptr;
    }
    return std::unique_ptr<GlWindow>(new GlWindow(std::move(context)));
}

}  // namespace engine::gl
