#pragma once

#include "engine/math/Math.h"

namespace engine {
class Camera;
class GameObject;
struct Ray;
struct Bounds;
}  // namespace engine

namespace app {

// The distance along `ray` at which it enters `bounds` (0 when it starts inside), or a negative
// number when it misses.
float RayEntry(const engine::Ray& ray, const engine::Bounds& bounds);

// The object under a point of the Screen (in Screen pixels, as the input devices report it) seen
// through `camera`: the nearest of the colliders on every layer (triggers included) and of the
// bounds of the enabled renderers of active objects (those whose bounds hold the camera passed
// over); none when the ray meets nothing. A ray cast
// plus one box test per renderer in the scene.
engine::GameObject* PickAt(const engine::Camera& camera, engine::Vec2 screenPoint);

}  // namespace app
