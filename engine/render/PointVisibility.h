#pragma once

#include "engine/math/Math.h"

namespace engine::Utils {

// Whether `targetPoint` projects strictly inside the main camera's view and in front of it: a
// point on the view's border is not visible. False without a main camera.
bool IsPointVisibleFromMainCamera(const Vec3& targetPoint);

}  // namespace engine::Utils
