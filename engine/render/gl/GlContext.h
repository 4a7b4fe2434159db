#pragma once

#include <memory>
#include <string>

namespace engine::gl {

// An OpenGL 3.3 core context on a hidden SDL window, current on the calling thread for its
// lifetime. With no display it uses SDL's offscreen driver (EGL), so it also works headless.
// One context at a time.
class GlContext {
public:
    // None, with the reason in `error`, when SDL or the driver cannot make such a context.
    static std::unique_ptr<GlContext> Create(std::string& error);
    ~GlContext();
    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;

    // "major.minor" of the context and the driver's renderer string, for messages.
    std::string Describe() const;

private:
    GlContext() = default;

    struct Handles;
    std::unique_ptr<Handles> handles_;
};

}  // namespace engine::gl
