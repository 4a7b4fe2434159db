/*
 * Places a block of standing zombies once, at start-up. Layout() works out the positions from its
 * arguments alone, with no object state, and Start() makes one child copy for each position.
 */
#include "game/zombie/ZombiGenerator.h"

#include "engine/core/GameObject.h"
#include "engine/reflect/ComponentRegistry.h"
#include "engine/scene/Instantiate.h"

namespace game {

using engine::Vec3;

// Fills rows from negative to positive x. For 5 zombies and maxColumns 3, the first row has x =
// -0.5 and 0.5 at origin.z, and the second has x = -1, 0 and 1 at origin.z + 1.4.
std::vector<Vec3> ZombiGenerator::Layout(const Vec3& origin, int count, int maxColumns) {
    std::vector<Vec3> positions;
    if (count < 1) {
        return positions;
    }
    // The cast needs the check above: a negative count would become an enormous size.
    positions.reserve(static_cast<std::size_t>(count));
    int columns = 2;
    int col = 0;
    int row = 1;
    float z = origin.z;
    for (int i = 0; i < count; ++i) {
        // An even row straddles the centre line; an odd one has a zombie on it.
        const int half = columns / 2;
        const float x = columns % 2 == 0 ? static_cast<float>(col - half) + 0.5f
                                         : static_cast<float>(col - half);
        positions.emplace_back(x, origin.y, z);
        if (++col >= columns) {
            col = 0;
            // Raised before the gap is computed, so the gap uses the number of the row about to
            // begin: 1.4 before row 2, 1.6 before row 3.
            ++row;
            z += 1.0f + static_cast<float>(row) * 0.2f;
            // With maxColumns 5 the rows hold 2, 3, 4, 5, 4, 5 and so on.
            columns = columns < maxColumns ? columns + 1 : maxColumns - 1;
        }
    }
    return positions;
}

void ZombiGenerator::Start() {
    engine::Component::Start();
    if (!zombieTemplate) {
        return;
    }
    for (const Vec3& position : Layout(origin, numberOfZombies, maxColumns)) {
        if (engine::GameObject* zombie = engine::Instantiate(*zombieTemplate, transform())) {
            zombie->transform()->SetLocalPosition(position);
        }
    }
}

void RegisterZombiGenerator(engine::ComponentRegistry& registry) {
    registry.Add<ZombiGenerator>("ZombiGenerator")
        .Field("origin", &ZombiGenerator::origin,
               "local point of the first row: y is every zombie's height, z the row's depth; x "
               "is not used (rows are centred on x = 0)")
        .Field("zombieTemplate", &ZombiGenerator::zombieTemplate, "the standing zombie copied")
        .AsTemplate()
        .Required()
        .Field("numberOfZombies", &ZombiGenerator::numberOfZombies,
               "how many zombies are placed; none below 1")
        .Field("maxColumns", &ZombiGenerator::maxColumns,
               "the widest row; rows then alternate between it and one fewer");
}

}  // namespace game
