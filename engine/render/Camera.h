#pragma once

#include "engine/core/Component.h"
#include "engine/core/FlagEnum.h"
#include "engine/math/Bounds.h"
#include "engine/math/Color.h"
#include "engine/math/Math.h"
#include "engine/math/Rect.h"
#include "engine/render/Ray.h"

#include <array>

namespace engine {

class ComponentRegistry;

// Extra buffers a camera renders for its materials to sample; combinable bits. The GL renderer
// draws Depth (a depth texture of the opaque surfaces); the other bits draw nothing yet.
enum class DepthTextureMode : unsigned { None = 0, Depth = 1, DepthNormals = 2, MotionVectors = 4 };

template <>
struct IsFlagEnum<DepthTextureMode> : std::true_type {};

// A perspective camera looking along its transform's forward axis (scale is ignored).
//
// What lies behind the scene: with `clearFlags` SolidColor the view is cleared to
// `backgroundColor`; with Skybox a sky is drawn where no opaque surface is, blending from
// `skyHorizonColor` at the horizon (and below it) to `skyTopColor` straight up. With `fog` on,
// surfaces fade linearly toward fogColor() between `fogStartDistance` and `fogEndDistance` from
// the camera, so distant ground melts into the horizon instead of ending at an edge.
//
// Coordinate spaces: viewport (0, 0) is the lower-left and (1, 1) the upper-right corner of the
// camera's view; screen points are pixels from the screen's lower-left corner, the view covering
// `rect` of the screen. The z of viewport and screen points is the distance in world units in
// front of the camera along its forward axis (negative behind it).
class Camera : public Component {
public:
    static constexpr const char* kMainCameraTag = "MainCamera";

    // The first enabled camera tagged "MainCamera" in the active scene, in the order the
    // cameras were enabled; none when there is no such camera.
    static Camera* main();
    // The camera the renderer is drawing with right now (see RenderModel and CurrentCameraScope).
    static Camera* current();

    enum class ClearFlags { Skybox, SolidColor };

    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    Rect rect{0.0f, 0.0f, 1.0f, 1.0f};  // normalized viewport on the screen
    DepthTextureMode depthTextureMode = DepthTextureMode::None;
    int cullingMask = ~0;  // layers drawn
    float depth = 0.0f;    // drawing order among cameras, lowest first
    Color backgroundColor{0.19f, 0.3f, 0.47f, 0.0f};
    ClearFlags clearFlags = ClearFlags::SolidColor;
    Color skyTopColor{0.25f, 0.55f, 0.98f, 1.0f};
    Color skyHorizonColor{0.78f, 0.9f, 1.0f, 1.0f};
    bool fog = false;
    float fogStartDistance = 40.0f;
    float fogEndDistance = 160.0f;

    // The colour fogged surfaces fade to: the sky's horizon under a sky, else the background.
    Color fogColor() const {
        return clearFlags == ClearFlags::Skybox ? skyHorizonColor : backgroundColor;
    }

    Rect pixelRect() const;
    int pixelWidth() const;
    int pixelHeight() const;
    float aspect() const;

    // World to eye space (OpenGL convention: the camera looks along −z in eye space).
    Mat4 worldToCameraMatrix() const;
    // Eye space to clip space, depth −1 at the near and +1 at the far plane.
    Mat4 projectionMatrix() const;

    Vec3 WorldToViewportPoint(const Vec3& position) const;
    Vec3 ViewportToWorldPoint(const Vec3& position) const;
    Vec3 WorldToScreenPoint(const Vec3& position) const;
    Vec3 ScreenToWorldPoint(const Vec3& position) const;
    Vec3 ScreenToViewportPoint(const Vec3& position) const;
    Vec3 ViewportToScreenPoint(const Vec3& position) const;
    // From the near plane through the point (z ignored), pointing away from the camera.
    Ray ViewportPointToRay(const Vec3& position) const;
    Ray ScreenPointToRay(const Vec3& position) const;

    // The six planes bounding the view (xyz inward normal, w offset), for repeated tests.
    using Frustum = std::array<Vec4, 6>;
    Frustum FrustumPlanes() const;
    // Whether the world-space box reaches into the view frustum. Conservative: a box just
    // outside a corner of the frustum may count as visible, one inside never counts as hidden.
    bool IsVisible(const Bounds& worldBounds) const {
        return IsVisible(worldBounds, FrustumPlanes());
    }
    static bool IsVisible(const Bounds& worldBounds, const Frustum& frustum);

    void OnEnable() override;
    void OnDisable() override;
};

// Makes `camera` the current one for its lifetime, then restores the previous one. The renderer
// wraps each camera's draw in one; tests use it to stand in for the renderer.
class CurrentCameraScope {
public:
    explicit CurrentCameraScope(Camera* camera);
    ~CurrentCameraScope();
    CurrentCameraScope(const CurrentCameraScope&) = delete;
    CurrentCameraScope& operator=(const CurrentCameraScope&) = delete;

private:
    Ref<Camera> previous_;
};

// Registers Camera for stage files; "depthTextureMode" reads as an array of flag names,
// "clearFlags" as "Skybox" or "SolidColor" and "rect" as [x, y, width, height]. The main camera is
// the one on an object tagged "MainCamera".
void RegisterCamera(ComponentRegistry& registry);

}  // namespace engine
