/*
 * Turns a camera's transform, field of view and screen rectangle into matrices, points, rays and
 * culling planes. Results are computed on call from the public fields and the Screen size, so
 * nothing needs refreshing after a change. World to screen goes through viewport space, and the
 * reverse path undoes the same two steps. Enabling enters the camera in the RenderModel, which
 * main() searches and which also holds the current camera that CurrentCameraScope swaps in and
 * out.
 */
#include "engine/render/Camera.h"

#include "engine/core/GameObject.h"
#include "engine/reflect/ComponentRegistry.h"
#include "engine/render/RenderModel.h"
#include "engine/render/Screen.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

namespace engine {

Camera* Camera::main() {
    RenderModel* model = RenderModel::Find();
    if (!model) {
        return nullptr;
    }
    // The active scene is looked up once, before the search; a tagged camera in another loaded
    // scene does not match.
    return model->FindEnabled([active = &Runtime::Current().ActiveScene()](const Camera& camera) {
        return camera.CompareTag(kMainCameraTag) && camera.gameObject()->scene() == active;
    });
}

Camera* Camera::current() {
    RenderModel* model = RenderModel::Find();
    return model ? model->current_.get() : nullptr;
}

void Camera::OnEnable() {
    Component::OnEnable();
    Runtime::Current().Module<RenderModel>().Add(this);
}

void Camera::OnDisable() {
    Component::OnDisable();
    Runtime::Current().Module<RenderModel>().Remove(this);
}

Rect Camera::pixelRect() const {
    const auto w = static_cast<float>(Screen::width());
    const auto h = static_cast<float>(Screen::height());
    return {rect.x * w, rect.y * h, rect.width * w, rect.height * h};
}

int Camera::pixelWidth() const {
    // Rounds to the nearest pixel and never goes below 1, so a collapsed rect still gives a usable
    // size: half of a 1281 pixel screen is 640.5, which becomes 641.
    return std::max(static_cast<int>(std::lround(pixelRect().width)), 1);
}

int Camera::pixelHeight() const {
    return std::max(static_cast<int>(std::lround(pixelRect().height)), 1);
}

float Camera::aspect() const {
    const Rect pixels = pixelRect();
    // Uses the unrounded size; a view of zero height counts as square instead of dividing by zero.
    return pixels.height > 0.0f ? pixels.width / pixels.height : 1.0f;
}

Mat4 Camera::worldToCameraMatrix() const {
    const Mat4 cameraToWorld = glm::translate(Mat4(1.0f), transform()->position()) *
                               glm::mat4_cast(transform()->rotation());
    // The transform looks along +z but eye space along −z, so z is flipped after the inverse: a
    // point 5 units ahead ends at eye z −5. Leaving the object's scale out of cameraToWorld keeps
    // it from stretching the view.
    return glm::scale(Mat4(1.0f), Vec3(1.0f, 1.0f, -1.0f)) * glm::inverse(cameraToWorld);
}

Mat4 Camera::projectionMatrix() const {
    return glm::perspective(fieldOfView * math::kDeg2Rad, aspect(), nearClipPlane, farClipPlane);
}

Vec3 Camera::WorldToViewportPoint(const Vec3& position) const {
    const Vec4 eye = worldToCameraMatrix() * Vec4(position, 1.0f);
    const Vec4 clip = projectionMatrix() * eye;
    // A point in the camera's own plane has no projection; keep the division finite.
    const float w = std::abs(clip.w) < 1e-12f ? 1e-12f : clip.w;
    // Clip x and y run from −1 to 1 after the division and are remapped to 0..1, so the view's
    // centre gives 0.5. Behind the camera w is negative and x and y come out mirrored; callers
    // must check the sign of z.
    return {(clip.x / w + 1.0f) * 0.5f, (clip.y / w + 1.0f) * 0.5f, -eye.z};
}

Vec3 Camera::ViewportToWorldPoint(const Vec3& position) const {
    const float tanHalf = std::tan(fieldOfView * 0.5f * math::kDeg2Rad);
    const float z = position.z;
    // Inverts the projection without a matrix: at distance z the view reaches tanHalf * z above
    // its axis. With a 60 degree field and z = 10 that is about 5.77, so viewport y = 1 lies 5.77
    // units up and y = 0.5 on the axis. At z = 0 every point falls on the camera itself.
    const Vec3 local((position.x * 2.0f - 1.0f) * tanHalf * aspect() * z,
                     (position.y * 2.0f - 1.0f) * tanHalf * z, z);
    return transform()->position() + transform()->rotation() * local;
}

Vec3 Camera::ScreenToViewportPoint(const Vec3& position) const {
    const Rect pixels = pixelRect();
    // A collapsed viewport still maps to finite coordinates.
    const float w = std::max(pixels.width, 1e-6f);
    const float h = std::max(pixels.height, 1e-6f);
    return {(position.x - pixels.x) / w, (position.y - pixels.y) / h, position.z};
}

Vec3 Camera::ViewportToScreenPoint(const Vec3& position) const {
    const Rect pixels = pixelRect();
    return {pixels.x + position.x * pixels.width, pixels.y + position.y * pixels.height,
            position.z};
}

Vec3 Camera::WorldToScreenPoint(const Vec3& position) const {
    return ViewportToScreenPoint(WorldToViewportPoint(position));
}

Vec3 Camera::ScreenToWorldPoint(const Vec3& position) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(position));
}

Ray Camera::ViewportPointToRay(const Vec3& position) const {
    // The near distance replaces the caller's z. It must not be zero, or the origin would coincide
    // with the camera and leave the ray without a direction.
    const Vec3 origin = ViewportToWorldPoint(Vec3(position.x, position.y, nearClipPlane));
    return Ray(origin, origin - transform()->position());
}

Ray Camera::ScreenPointToRay(const Vec3& position) const {
    return ViewportPointToRay(ScreenToViewportPoint(position));
}

Camera::Frustum Camera::FrustumPlanes() const {
    const Mat4 m = projectionMatrix() * worldToCameraMatrix();
    // glm indexes columns first, so a row is gathered across the four columns.
    const auto row = [&m](int i) { return Vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
    // A point is in view when −w <= x, y, z <= w in clip space; each inequality gives one plane,
    // in the order left, right, bottom, top, near, far. The normals are not unit length, so only
    // the sign of a plane test is meaningful, not its size.
    return {row(3) + row(0), row(3) - row(0), row(3) + row(1),
            row(3) - row(1), row(3) + row(2), row(3) - row(2)};
}

bool Camera::IsVisible(const Bounds& worldBounds, const Frustum& frustum) {
    for (const Vec4& plane : frustum) {
        const Vec3 normal(plane);
        // The box corner furthest along the plane's inward normal.
        const Vec3 corner = worldBounds.center + worldBounds.extents * glm::sign(normal);
        // If even this corner is behind the plane, the whole box is. For the plane x + 2 >= 0, a
        // box centred at x = −3 with extent 0.5 has its corner at −2.5, giving −0.5: hidden. With
        // extent 1.5 it gives 0.5 and passes.
        if (glm::dot(normal, corner) + plane.w < 0.0f) {
            return false;
        }
    }
    return true;
}

// The previous camera is saved before the model is changed, so nested scopes must end in reverse
// order to restore correctly.
CurrentCameraScope::CurrentCameraScope(Camera* camera) : previous_(Camera::current()) {
    if (RenderModel* model = RenderModel::Find()) {
        model->current_ = Ref<Camera>(camera);
    }
}

CurrentCameraScope::~CurrentCameraScope() {
    // Looked up again instead of kept from the constructor, so a model that is gone by now is
    // simply skipped.
    if (RenderModel* model = RenderModel::Find()) {
        model->current_ = previous_;
    }
}

void RegisterCamera(ComponentRegistry& registry) {
    using D = DepthTextureMode;
    registry.AddEnum<D>("DepthTextureMode", {{"None", D::None},
                                             {"Depth", D::Depth},
                                             {"DepthNormals", D::DepthNormals},
                                             {"MotionVectors", D::MotionVectors}});
    registry.AddEnum<Camera::ClearFlags>(
        "ClearFlags",
        {{"Skybox", Camera::ClearFlags::Skybox}, {"SolidColor", Camera::ClearFlags::SolidColor}});
    registry.Add<Camera>("Camera")
        .Field("fieldOfView", &Camera::fieldOfView, "vertical field of view, degrees")
        .Range(1, 179)
        .Field("nearClipPlane", &Camera::nearClipPlane, "nearest distance drawn, units")
        .Range(0.001, 100000)
        .Field("farClipPlane", &Camera::farClipPlane, "farthest distance drawn, units")
        .Range(0.01, 1e6)
        .Property(
            "rect",
            [](const Camera& camera) {
                // FieldValue has no Rect alternative, so the rect travels as a Vec4 with width in
                // z and height in w.
                return Vec4(camera.rect.x, camera.rect.y, camera.rect.width, camera.rect.height);
            },
            [](Camera& camera, const Vec4& rect) {
                // Same layout as the getter: [0.5, 0, 0.5, 1] is the right half of the screen.
                camera.rect = {rect.x, rect.y, rect.z, rect.w};
            },
            "part of the screen drawn into, [x, y, width, height] in 0..1")
        .Range(0, 1)
        .Flags("depthTextureMode", &Camera::depthTextureMode,
               "extra depth images the camera renders")
        .Field("cullingMask", &Camera::cullingMask, "layers drawn, one bit per layer; -1 all")
        .Field("depth", &Camera::depth, "order among cameras: a higher depth draws later, on top")
        .Range(-1000, 1000)
        .Field("backgroundColor", &Camera::backgroundColor,
               "colour the view is cleared to (and the fog's colour without a sky)")
        .Field("clearFlags", &Camera::clearFlags,
               "what lies behind the scene: the background colour or a sky")
        .Field("skyTopColor", &Camera::skyTopColor, "colour of the sky straight up")
        .Field("skyHorizonColor", &Camera::skyHorizonColor,
               "colour of the sky at and below the horizon, and of the fog under a sky")
        .Field("fog", &Camera::fog, "fade surfaces toward the fog colour with distance")
        .Field("fogStartDistance", &Camera::fogStartDistance,
               "distance where the fog begins, units")
        .Range(0, 100000)
        .Field("fogEndDistance", &Camera::fogEndDistance,
               "distance where surfaces are all fog colour, units")
        .Range(0, 100000);
}

}  // namespace engine
