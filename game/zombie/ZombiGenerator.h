#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"

#include <vector>

namespace engine {
class ComponentRegistry;
class GameObject;
}  // namespace engine

namespace game {

// Fills a stretch of the zombie stage with a standing horde when it starts: numberOfZombies
// copies of zombieTemplate as its children, in rows centred on its local x = 0 at height
// origin.y, the first row at depth origin.z. Rows hold 2, 3, ... up to maxColumns zombies and
// then alternate between maxColumns - 1 and maxColumns; the gap before row r is 1.0 + 0.2 r, so
// the horde grows toward local +z and thins out toward the back; the last row may be short.
// Copies keep the template's local rotation and scale and are ordinary stage content from then
// on. Nothing is placed for a count below 1 or without a template.
class ZombiGenerator : public engine::Component {
public:
    // Its y is every zombie's height, its z the first row's depth; its x is not used.
    engine::Vec3 origin{0.0f};
    engine::Ref<engine::GameObject> zombieTemplate;
    int numberOfZombies = 0;
    int maxColumns = 3;

    // The local positions of `count` zombies (none for a count below 1), in placing order.
    static std::vector<engine::Vec3> Layout(const engine::Vec3& origin, int count, int maxColumns);

    void Start() override;
};

void RegisterZombiGenerator(engine::ComponentRegistry& registry);

}  // namespace game
