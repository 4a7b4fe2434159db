/*
 * Draws one camera's view by running the passes in a fixed order over a freshly gathered DrawList.
 * State owns the passes, the mesh and texture caches, the list and the offscreen target, and all
 * of them last from frame to frame. Draw works on the framebuffer its caller has bound, while
 * Render binds the offscreen target, calls Draw for the full screen size and copies the pixels
 * out. Create also registers the blitter as the Graphics device, and the destructor withdraws it.
 */
#include "engine/render/gl/GlRenderer.h"

#include "engine/render/Camera.h"
#include "engine/render/Font.h"
#include "engine/render/Graphics.h"
#include "engine/render/Light.h"
#include "engine/render/Overlay.h"
#include "engine/render/RenderModel.h"
#include "engine/render/Screen.h"
#include "engine/render/gl/BlobShadowPass.h"
#include "engine/render/gl/DepthTexturePass.h"
#include "engine/render/gl/DrawList.h"
#include "engine/render/gl/Fog.h"
#include "engine/render/gl/GlBlitter.h"
#include "engine/render/gl/GlContext.h"
#include "engine/render/gl/GlTextPass.h"
#include "engine/render/gl/MeshCache.h"
#include "engine/render/gl/OffscreenTarget.h"
#include "engine/render/gl/ParticlePass.h"
#include "engine/render/gl/SkyPass.h"
#include "engine/render/gl/SurfacePass.h"
#include "engine/render/gl/TextureCache.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>

namespace engine::gl {

struct GlRenderer::State {
    std::unique_ptr<SurfacePass> surfaces;
    std::unique_ptr<SkyPass> sky;
    std::unique_ptr<BlobShadowPass> shadows;
    std::unique_ptr<DepthTexturePass> depth;
    std::unique_ptr<ParticlePass> particles;
    std::unique_ptr<GlTextPass> text;  // none when the font cannot be loaded
    MeshCache meshes;
    TextureCache textures;
    std::unique_ptr<GlBlitter> blitter;  // after the cache it draws from, so it goes first
    DrawList list;
    OffscreenTarget target;
};

GlRenderer::GlRenderer() = default;

// The device is cleared only if it is still this renderer's blitter, so one registered since then
// stays. It must happen before `state_` is destroyed, or Graphics would keep a dangling pointer.
GlRenderer::~GlRenderer() {
    if (state_ && Graphics::device() == state_->blitter.get()) {
        Graphics::SetDevice(nullptr);
    }
}

std::unique_ptr<GlRenderer> GlRenderer::Create(GlContext&, std::string& error) {
    auto state = std::make_unique<State>();
    state->surfaces = SurfacePass::Create(error);
    if (state->surfaces == nullptr) {
        return nullptr;
    }
    state->sky = SkyPass::Create(error);
    if (state->sky == nullptr) {
        return nullptr;
    }
    state->shadows = BlobShadowPass::Create(error);
    if (state->shadows == nullptr) {
        return nullptr;
    }
    state->depth = DepthTexturePass::Create(error);
    if (state->depth == nullptr) {
        return nullptr;
    }
    state->particles = ParticlePass::Create(error);
    if (state->particles == nullptr) {
        return nullptr;
    }
    // Having no default font is not an error: the text pass stays null and Draw skips text. A font
    // whose pass can't be made does fail the whole creation.
    if (const Font* font = Font::Default()) {
        state->text = GlTextPass::Create(*font, error);
        if (state->text == nullptr) {
            return nullptr;
        }
    }
    state->blitter = GlBlitter::Create(state->textures, error);
    if (state->blitter == nullptr) {
        return nullptr;
    }
    // Registered only after each step has succeeded, so a failed Create leaves Graphics without a
    // pointer into the discarded state.
    Graphics::SetDevice(state->blitter.get());
    std::unique_ptr<GlRenderer> renderer(new GlRenderer());
    renderer->state_ = std::move(state);
    return renderer;
}

namespace {

// Draws into `area`, clipped to `clip`: a camera's rect may reach past the screen's edges, but
// nothing may land outside the screen area (a window's letterbox bars).
void SetViewport(const Rect& area, const Rect& clip) {
    glViewport(static_cast<GLint>(area.x), static_cast<GLint>(area.y),
               static_cast<GLsizei>(area.width), static_cast<GLsizei>(area.height));
    // An area from x = -50 to 150 clipped to 0 to 100 gives a scissor from 0 to 100, while the
    // viewport keeps its full width so the picture isn't squeezed.
    const float left = std::max(area.x, clip.x);
    const float bottom = std::max(area.y, clip.y);
    const float right = std::min(area.xMax(), clip.xMax());
    const float top = std::min(area.yMax(), clip.yMax());
    // Areas that don't overlap would give a negative size, which glScissor rejects; zero clips
    // everything away instead.
    glScissor(static_cast<GLint>(left), static_cast<GLint>(bottom),
              static_cast<GLsizei>(std::max(right - left, 0.0f)),
              static_cast<GLsizei>(std::max(top - bottom, 0.0f)));
}

SurfacePass::Lighting LightingOf(const DrawList& list, const Color& ambient) {
    SurfacePass::Lighting lighting;
    lighting.ambient = ambient;
    for (const Light* light : list.lights()) {
        // `count` is both the next free slot and the final total. DrawList::kMaxLights bounds the
        // list, and the lighting arrays must have room for that many.
        const auto at = static_cast<std::size_t>(lighting.count++);
        lighting.directions[at] = light->forward();
        // Intensity is folded into the colour: (1, 0.5, 0) at intensity 2 becomes (2, 1, 0).
        lighting.colors[at] =
            Vec3(light->color.r, light->color.g, light->color.b) * light->intensity;
    }
    return lighting;
}

}  // namespace

void GlRenderer::Draw(Camera& camera, const Rect& screenArea) {
    // Hooks may move, hide or destroy objects, so they run before anything is gathered.
    RenderModel::NotifyWillRender(camera);
    CurrentCameraScope scope(&camera);
    // The counts start again with each camera drawn, so they describe the latest Draw only.
    stats_ = RenderStats{};
    State& s = *state_;

    // Assets destroyed since the last frame give their GPU copies back before anything is drawn.
    s.meshes.Sweep();
    s.textures.Sweep();
    s.list.Gather(camera);
    const Camera::Frustum& frustum = s.list.frustum();
    // The matrix product applies the view transform first and the projection second. The passes
    // below share this one matrix, so their depths can be compared.
    const Mat4 viewProjection = camera.projectionMatrix() * camera.worldToCameraMatrix();
    const Fog fog = Fog::Of(camera);
    // Comes after Gather, whose list it takes, and before the depth pass and both surface draws,
    // which work from the same SurfacePass.
    s.surfaces->Prepare(s.list, s.meshes, viewProjection, LightingOf(s.list, ambientLight), fog);

    const Rect cameraRect = camera.rect;
    // The camera's rect is a fraction of the screen area: x = 0.5 and width 0.5 in an area at x =
    // 100 that is 800 wide give a view from 500, 400 wide.
    const Rect view{screenArea.x + cameraRect.x * screenArea.width,
                    screenArea.y + cameraRect.y * screenArea.height,
                    cameraRect.width * screenArea.width, cameraRect.height * screenArea.height};
    // Sizes are rounded and kept at 1 or more, so a view 0.4 pixels wide still asks for a texture
    // one pixel wide.
    s.depth->Draw(camera, std::max(static_cast<int>(std::lround(view.width)), 1),
                  std::max(static_cast<int>(std::lround(view.height)), 1), *s.surfaces, s.textures,
                  stats_);

    // Outside the camera's rect the screen area reads transparent black.
    glEnable(GL_SCISSOR_TEST);
    // glClear ignores the viewport but obeys the scissor, so it is the scissor that keeps this
    // clear inside the screen area.
    SetViewport(screenArea, screenArea);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    SetViewport(view, screenArea);
    const Color background = camera.backgroundColor;
    glClearColor(background.r, background.g, background.b, background.a);
    // With depth writes off, glClear would leave the old depth in place, so the mask is switched
    // on first.
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDepthFunc(GL_LESS);
    glDisable(GL_CULL_FACE);

    // Opaque surfaces go first and transparent ones after the sky and the blob shadows, because
    // blending needs what lies behind to be in the framebuffer already. World text and then the
    // overlay come last.
    s.surfaces->DrawOpaque(s.textures, stats_);
    s.sky->Draw(camera, viewProjection, stats_);
    s.shadows->Draw(s.list.shadows(), frustum, viewProjection, fog, stats_);
    s.surfaces->DrawTransparent(s.textures, stats_);
    s.particles->Draw(s.list.particleSystems(), camera, frustum, viewProjection, fog, stats_);
    stats_.objects += s.list.renderers();
    if (s.text) {
        s.text->DrawWorld(s.list.texts(), camera, viewProjection, stats_);
        if (const Overlay* overlay = Overlay::Find()) {
            s.text->DrawOverlay(*overlay, screenArea, stats_);
        }
    }

    // Puts the switches into a known state whatever the last pass left, so the caller isn't
    // drawing with this frame's scissor, blending or program.
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDisable(GL_SCISSOR_TEST);
    glUseProgram(0);
}

bool GlRenderer::ReadDepthTexture(const Camera& camera, DepthImage& out, std::string& error) {
    return state_->depth->Read(camera, out, error);
}

GlRenderer::CachedAssets GlRenderer::cachedAssets() const {
    return {state_->meshes.size(), state_->textures.size()};
}

// Leaves `out` untouched when the target can't be bound. On success it holds width * height * 4
// bytes with the bottom row first, as glReadPixels delivers them.
bool GlRenderer::Render(Camera& camera, FrameImage& out, std::string& error) {
    const int width = Screen::width();
    const int height = Screen::height();
    if (!state_->target.Bind(width, height, error)) {
        return false;
    }
    Draw(camera, Rect{0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)});
    out.width = width;
    out.height = height;
    out.rgba.resize(static_cast<std::size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out.rgba.data());
    // The pixels have to be read before this, since framebuffer 0 is the window's.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return true;
}

PipelineState CurrentPipelineState() {
    // The depth mask is a state value and not a capability, so glIsEnabled can't report it.
    GLboolean depthWrites = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    return {glIsEnabled(GL_BLEND) == GL_TRUE, glIsEnabled(GL_DEPTH_TEST) == GL_TRUE,
            depthWrites == GL_TRUE, glIsEnabled(GL_CULL_FACE) == GL_TRUE};
}

}  // namespace engine::gl
