#include "PhysicsScene.h"
#include "engine/core/GameObject.h"
#include "engine/physics/detail/StaticTiles.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

using engine::CharacterController;
using engine::GameObject;
using engine::Vec3;
using engine::physics_detail::StaticCache;
using engine::physics_detail::StaticTiles;

namespace {

// A move box about a capsule's size around `at`.
struct Box {
    Vec3 lo;
    Vec3 hi;
};
Box MoveAt(const Vec3& at) {
    return {at - Vec3(0.5f, 1.0f, 0.5f), at + Vec3(0.5f, 1.2f, 0.5f)};
}

StaticCache& Find(StaticTiles& tiles, const Box& box, int frame) {
    return tiles.Find(box.lo, box.hi, frame);
}

TEST(StaticTilesTest, MovesInOneTileShareItsCacheWhichHoldsTheirBoxes) {
    StaticTiles tiles;
    const Box a = MoveAt({0.5f, 1.0f, 0.5f});
    const Box b = MoveAt({1.5f, 1.0f, 1.5f});
    const Box c = MoveAt({2.5f, 1.0f, 0.5f});
    StaticCache* first = &Find(tiles, a, 1);
    EXPECT_EQ(first->epoch, 0u);
    EXPECT_TRUE(first->Covers(a.lo, a.hi));
    first->epoch = 7;  // as if gathered
    StaticCache* again = &Find(tiles, b, 1);
    EXPECT_EQ(again, first);
    EXPECT_EQ(again->epoch, 7u);
    EXPECT_TRUE(again->Covers(b.lo, b.hi));
    StaticCache& next = Find(tiles, c, 1);
    EXPECT_NE(&next, first);
    EXPECT_EQ(next.epoch, 0u);
    EXPECT_TRUE(next.Covers(c.lo, c.hi));
}

// A walker's move boxes `step` apart along x, from x = `from`.
Box Along(float from, int index, float step) {
    return MoveAt({from + step * static_cast<float>(index), 1.0f, 0.5f});
}

TEST(StaticTilesTest, TilesUsedInTheLastFrameAreKeptAndOlderOnesServeNewPlaces) {
    StaticTiles tiles;
    Find(tiles, Along(0.5f, 0, 1.0f), 1).epoch = 7;
    Find(tiles, Along(100.5f, 0, 1.0f), 1).epoch = 7;
    // Two walkers walk on through fresh ground, one new place each a frame, and the first
    // walker's first place is looked at again in frame 2.
    for (int frame = 2; frame < 40; ++frame) {
        Find(tiles, Along(0.5f, frame, 2.0f), frame);
        Find(tiles, Along(100.5f, frame, 2.0f), frame);
        if (frame == 2) {
            EXPECT_EQ(Find(tiles, Along(0.5f, 0, 1.0f), 2).epoch, 7u);
        }
    }
    // Tiles left a frame before serve the next new places: the first few made suffice.
    EXPECT_LE(tiles.tileCount(), 8u);
    EXPECT_EQ(Find(tiles, Along(100.5f, 0, 1.0f), 40).epoch, 0u);
}

TEST(StaticTilesTest, ATileTakingANewPlaceHasRoomForTheFullestCacheSoFar) {
    StaticTiles tiles;
    StaticCache& bare = Find(tiles, MoveAt({0.5f, 1.0f, 0.5f}), 1);
    StaticCache& full = Find(tiles, MoveAt({30.5f, 1.0f, 0.5f}), 1);
    const int owner = full.obstacles.AddOwner(nullptr, nullptr);
    for (int i = 0; i < 40; ++i) {
        full.obstacles.AddTriangle({0, 0, 0}, {1, 0, 0}, {0, 0, static_cast<float>(i + 1)}, owner);
    }
    tiles.Gathered(bare);
    tiles.Gathered(full);
    // Gathered before a later frame: whichever tile takes a new place need not grow to fill
    // up, and a tile made afterwards starts with the room.
    Find(tiles, MoveAt({200.5f, 1.0f, 0.5f}), 2);
    StaticCache& next = Find(tiles, MoveAt({60.5f, 1.0f, 0.5f}), 3);
    EXPECT_GE(next.obstacles.triangles.capacity(), 40u);
    EXPECT_GE(next.obstacles.owners.capacity(), 1u);
    StaticCache& fresh = Find(tiles, MoveAt({90.5f, 1.0f, 0.5f}), 3);
    EXPECT_GE(fresh.obstacles.triangles.capacity(), 40u);
}

TEST(StaticTilesTest, LargerBoxesTakeLargerTilesAndTheLargestACacheOfTheirOwn) {
    struct Case {
        const char* name;
        float across;
        // Width of the cache's box along x: the tile grown by its margins, or for a box too
        // large for any tile, the box grown by the large tiles' margin.
        float cacheAcross;
    };
    const Case cases[] = {
        {"a walking capsule's move", 1.0f, 4.0f},
        {"a large capsule's move", 3.0f, 16.0f},
        {"larger than any tile", 20.0f, 28.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StaticTiles tiles;
        const Vec3 lo(0.1f, 0.1f, 0.1f);
        const Vec3 hi = lo + Vec3(c.across, 1.0f, c.across);
        StaticCache& cache = tiles.Find(lo, hi, 1);
        EXPECT_EQ(cache.epoch, 0u);
        EXPECT_TRUE(cache.Covers(lo, hi));
        EXPECT_FLOAT_EQ(cache.hi.x - cache.lo.x, c.cacheAcross);
        cache.epoch = 7;
        EXPECT_EQ(tiles.Find(lo + Vec3(0.05f), hi + Vec3(0.05f), 1).epoch, 7u);
        EXPECT_EQ(tiles.Find(lo + Vec3(50.0f), hi + Vec3(50.0f), 1).epoch, 0u);
    }
}

CharacterController* AddWalker(const char* name, const Vec3& position) {
    GameObject* object = GameObject::Create(name);
    object->transform()->SetPosition(position);
    auto* controller = object->AddComponent<CharacterController>();
    controller->SetRadius(0.3f);
    controller->SetHeight(1.8f);
    controller->SetCenter({0, 0.9f, 0});
    return controller;
}

// Walkers sharing tiles meet walls that appear, move and go after their tiles were gathered.
TEST(StaticTilesTest, WalkersInASharedTileSeeItsStaticsChange) {
    testing_support::TestContext context;
    physics_testing::AddBox("ground", {0, -0.5f, 0}, {40, 1, 40});
    CharacterController* a = AddWalker("a", {0.5f, 0.0f, 0.5f});
    CharacterController* b = AddWalker("b", {1.5f, 0.0f, 0.5f});
    auto walk = [&](int steps) {
        for (int i = 0; i < steps; ++i) {
            a->Move({0, -0.01f, 0.05f});
            b->Move({0, -0.01f, 0.05f});
        }
    };
    walk(4);
    engine::BoxCollider* wall = physics_testing::AddBox("wall", {1, 1, 2}, {4, 2, 0.2f});
    walk(40);
    // Stopped with their skins against the wall's face at z = 1.9.
    EXPECT_NEAR(a->transform()->position().z, 1.9f - 0.38f, 0.02f);
    EXPECT_NEAR(b->transform()->position().z, 1.9f - 0.38f, 0.02f);
    wall->transform()->SetPosition({1, 1, 4});
    walk(40);
    EXPECT_NEAR(a->transform()->position().z, 3.9f - 0.38f, 0.02f);
    engine::Destroy(wall->gameObject());
    context.Step(1);
    walk(20);
    EXPECT_GT(a->transform()->position().z, 4.0f);
    EXPECT_GT(b->transform()->position().z, 4.0f);
}

}  // namespace
