/*
 * Presses arrow keys on the input device, steps a small world and measures how far the mover has
 * gone. One test covers which axis a set of held keys selects, the other which phase of the frame
 * makes the move. The second relies on a probe on the same object, which notes the position midway
 * through the frame.
 */
#include "game/input/MoveByKey.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "support/Expect.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

#include <vector>

using engine::InputDevice;
using engine::KeyCode;
using engine::Vec3;
using game::MoveByKey;
using testing_support::ExpectNear;
using testing_support::TestContext;
using UpdateType = MoveByKey::UpdateType;

namespace {

// The type decides which phase of the frame applies the movement; the speed is in units per
// second.
MoveByKey* MakeMover(float speed, UpdateType type) {
    auto* mover = engine::GameObject::Create("Mover")->AddComponent<MoveByKey>();
    mover->speed = speed;
    mover->updateType = type;
    return mover;
}

TEST(MoveByKeyTest, HeldKeysMoveOneAxisPerUpdate) {
    struct Row {
        std::vector<KeyCode> keys;
        Vec3 moved;  // in one frame of 0.1 s at 2 units per second
    };
    using K = KeyCode;
    // Each move is 2 × 0.1 = 0.2 units on a single axis. Up beats down, left beats right, and up
    // or down beats the sideways keys, so a diagonal hold does not move diagonally. Right Alt
    // turns up and down into y and leaves the sideways keys without effect.
    const std::vector<Row> rows{
        {{}, {0, 0, 0}},
        {{K::UpArrow}, {0, 0, 0.2f}},
        {{K::DownArrow}, {0, 0, -0.2f}},
        {{K::LeftArrow}, {-0.2f, 0, 0}},
        {{K::RightArrow}, {0.2f, 0, 0}},
        {{K::UpArrow, K::LeftArrow}, {0, 0, 0.2f}},
        {{K::UpArrow, K::DownArrow}, {0, 0, 0.2f}},
        {{K::DownArrow, K::RightArrow}, {0, 0, -0.2f}},
        {{K::LeftArrow, K::RightArrow}, {-0.2f, 0, 0}},
        {{K::RightAlt, K::UpArrow}, {0, 0.2f, 0}},
        {{K::RightAlt, K::DownArrow}, {0, -0.2f, 0}},
        {{K::RightAlt, K::UpArrow, K::DownArrow}, {0, 0.2f, 0}},
        {{K::RightAlt, K::LeftArrow}, {0, 0, 0}},
        {{K::RightAlt, K::RightArrow}, {0, 0, 0}},
        {{K::RightAlt}, {0, 0, 0}},
    };
    for (const Row& row : rows) {
        TestContext context;
        MoveByKey* mover = MakeMover(2.0f, UpdateType::PerFrame);
        mover->transform()->SetPosition({1, 1, 1});
        // A frame with no key held comes first, and the position is read after it, so only the
        // next frame's movement is compared.
        context.Step();
        for (KeyCode key : row.keys) {
            InputDevice::PressKey(key);
        }
        const Vec3 before = mover->transform()->position();
        context.Step(1, 0.1f);
        ExpectNear(mover->transform()->position() - before, row.moved);
    }
}

// Reads its object's position in Update, after the mover's own Update in the same frame.
class PositionProbe : public engine::Component {
public:
    Vec3 seenInUpdate{0.0f};
    void Update() override { seenInUpdate = transform()->position(); }
};

TEST(MoveByKeyTest, MovesOnlyInThePhaseItIsSetTo) {
    struct Row {
        UpdateType type;
        float moved;         // along z in a frame of 0.05 s holding two steps of 0.02 s
        float seenInUpdate;  // where the probe saw it during the frame's updates
    };
    // At 1 unit per second the frame gives 0.05, while two physics steps give 2 × 0.02 = 0.04. The
    // probe already sees both of these moves; a move made after the updates is still 0 to it.
    const std::vector<Row> rows{
        {UpdateType::PerFrame, 0.05f, 0.05f},
        {UpdateType::PerPhysicsStep, 0.04f, 0.04f},
        {UpdateType::AfterFrame, 0.05f, 0.0f},
    };
    for (const Row& row : rows) {
        TestContext context;
        MoveByKey* mover = MakeMover(1.0f, row.type);
        auto* probe = mover->gameObject()->AddComponent<PositionProbe>();
        InputDevice::PressKey(KeyCode::UpArrow);
        context.Step(1, 0.05f);
        EXPECT_NEAR(mover->transform()->position().z, row.moved, 1e-5f)
            << static_cast<int>(row.type);
        EXPECT_NEAR(probe->seenInUpdate.z, row.seenInUpdate, 1e-5f) << static_cast<int>(row.type);
    }
}

}  // namespace
