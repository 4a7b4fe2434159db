#include "engine/render/Light.h"

#include "engine/core/Transform.h"

namespace engine {

Vec3 Light::forward() const {
    return transform()->forward();
}

}  // namespace engine
