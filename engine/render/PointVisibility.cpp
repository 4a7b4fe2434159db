/*
 * Projects a point through the main camera and accepts it inside the 0 to 1 viewport; z is tested
 * too, as points behind can project there.
 */
#include "engine/render/PointVisibility.h"

#include "engine/render/Camera.h"

namespace engine::Utils {

bool IsPointVisibleFromMainCamera(const Vec3& targetPoint) {
    const Camera* camera = Camera::main();
    if (!camera) {
        return false;
    }
    const Vec3 viewport = camera->WorldToViewportPoint(targetPoint);
    return viewport.x > 0.0f && viewport.x < 1.0f && viewport.y > 0.0f && viewport.y < 1.0f &&
           viewport.z > 0.0f;
}

}  // namespace engine::Utils
