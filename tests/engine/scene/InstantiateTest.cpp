/*
 * Checks what engine::Instantiate makes of a template and of a live object. The fixture loads one
 * small stage and keeps the load result; the tests copy the Coin template or an object of their
 * own and inspect the copy. StageRecorder writes hook names into the fixture's journal, which
 * shows when a copy wakes, while FieldZoo carries references that point into the copied tree or
 * out of it. The recorder reaches the journal through a static pointer, so TearDown clears that
 * pointer before the journal is destroyed.
 */
#include "SceneTestTypes.h"
#include "engine/scene/Instantiate.h"
#include "engine/scene/StageLoader.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

using engine::GameObject;
using engine::Vec3;
using scene_tests::FieldZoo;
using scene_tests::StageRecorder;

namespace {

// Coin's references cover both sides of the copied tree: Shine and Coin's own component lie inside
// it, World lies outside. Shine starts inactive with a disabled component, so the copy can also be
// checked for those two flags.
constexpr const char* kStage = R"json({
  "templates": [
    {"name": "Coin", "tag": "StageItem", "layer": 4, "position": [0, 0.5, 0],
     "components": [{"type": "FieldZoo", "label": "coin", "target": {"object": "Coin/Shine"},
                     "buddy": {"component": "Coin"}, "anchor": {"object": "World"},
                     "targets": [{"object": "Coin/Shine"}, {"object": "World"}],
                     "prefab": {"template": "Coin"}},
                    {"type": "StageRecorder", "label": "coin"}],
     "children": [{"name": "Shine", "position": [0, 1, 0], "active": false,
                   "components": [{"type": "FieldZoo", "enabled": false,
                                   "buddy": {"component": "Coin"}}]}]}
  ],
  "objects": [{"name": "World"}]
})json";

class InstantiateTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene_tests::RegisterSceneTestTypes();
        StageRecorder::journal = &journal;
        result = engine::LoadStageFromText(kStage, "instantiate.stage");
        ASSERT_TRUE(result.ok()) << result.Report();
        coin = result.FindTemplate("Coin");
        world = result.roots[0].get();
    }
    void TearDown() override { StageRecorder::journal = nullptr; }

    // Declared first and so destroyed last, after the journal and the load result.
    testing_support::TestContext context;
    testing_support::Journal journal;
    engine::StageLoadResult result;
    GameObject* coin = nullptr;
    GameObject* world = nullptr;
};

TEST_F(InstantiateTest, InternalReferencesFollowTheCopyExternalOnesKeepTheirTarget) {
    GameObject* copy = engine::Instantiate(*coin);
    ASSERT_NE(copy, nullptr);
    GameObject* shine = copy->transform()->GetChild(0)->gameObject();
    auto* zoo = copy->GetComponent<FieldZoo>();
    auto* shineZoo = shine->GetComponent<FieldZoo>();

    EXPECT_EQ(zoo->target.get(), shine);
    EXPECT_EQ(zoo->buddy.get(), zoo);
    // The remapping crosses levels: Shine's buddy is a component on its parent, and becomes the
    // one on the copy's root.
    EXPECT_EQ(shineZoo->buddy.get(), zoo);
    ASSERT_EQ(zoo->targets.size(), 2u);
    EXPECT_EQ(zoo->targets[0].get(), shine);
    EXPECT_EQ(zoo->targets[1].get(), world);
    EXPECT_EQ(zoo->anchor.get(), world->transform());
    // The template's reference to itself lies inside the copied tree, so it names the copy.
    EXPECT_EQ(zoo->prefab.get(), copy);

    EXPECT_EQ(copy->tag(), "StageItem");
    EXPECT_EQ(copy->layer(), 4);
    EXPECT_EQ(zoo->label, "coin");
    EXPECT_FALSE(shine->activeSelf());
    EXPECT_FALSE(shineZoo->enabled());
    EXPECT_EQ(copy->scene(), &context.runtime().ActiveScene());
    EXPECT_TRUE(copy->activeInHierarchy());
    // The template is untouched.
    EXPECT_EQ(coin->GetComponent<FieldZoo>()->target.get(),
              coin->transform()->GetChild(0)->gameObject());
}

TEST_F(InstantiateTest, AwakeAndOnEnableRunAtOnceStartBeforeTheFirstUpdate) {
    // Drops anything written while the stage loaded, so the entries below come from the copy
    // alone.
    journal.Clear();
    GameObject* copy = engine::Instantiate(*coin);
    ASSERT_NE(copy, nullptr);
    // No Start yet: it waits for the first Step, where it comes ahead of Update. OnValidate is not
    // in the list either.
    EXPECT_EQ(journal.entries(), (std::vector<std::string>{"coin.Awake", "coin.OnEnable"}));
    context.Step();
    EXPECT_EQ(journal.entries(), (std::vector<std::string>{"coin.Awake", "coin.OnEnable",
                                                           "coin.Start", "coin.Update"}));
}

TEST_F(InstantiateTest, PlacementAndParent) {
    world->transform()->SetPosition({10, 0, 0});
    GameObject* kept = engine::Instantiate(*coin, world->transform());
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->transform()->parent(), world->transform());
    // Without a given position the copy keeps the template's local one, so under a parent at x =
    // 10 it ends at (10, 0.5, 0) in the world.
    EXPECT_EQ(kept->transform()->localPosition(), Vec3(0, 0.5f, 0));
    EXPECT_EQ(kept->transform()->GetChild(0)->localPosition(), Vec3(0, 1, 0));

    const engine::Quat turn = engine::math::FromEuler({0, 90, 0});
    GameObject* placed = engine::Instantiate(*coin, world->transform(), {1, 2, 3}, turn);
    ASSERT_NE(placed, nullptr);
    EXPECT_NEAR(glm::distance(placed->transform()->position(), Vec3(1, 2, 3)), 0.0f, 1e-5f);
    EXPECT_NEAR(placed->transform()->eulerAngles().y, 90.0f, 1e-3f);
    // The given position is in world space: with the parent at x = 10, world x = 1 becomes local x
    // = 1 - 10 = -9.
    EXPECT_NEAR(glm::distance(placed->transform()->localPosition(), Vec3(-9, 2, 3)), 0.0f, 1e-5f);
}

TEST_F(InstantiateTest, ALiveObjectCopiesItsCurrentValues) {
    GameObject* first = engine::Instantiate(*coin);
    ASSERT_NE(first, nullptr);
    // 99 differs from the template's 7, so finding it in the second copy shows that the live value
    // was read.
    first->GetComponent<FieldZoo>()->count = 99;
    GameObject* second = engine::Instantiate(*first);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetComponent<FieldZoo>()->count, 99);
    EXPECT_EQ(second->GetComponent<FieldZoo>()->buddy.get(), second->GetComponent<FieldZoo>());
    EXPECT_EQ(second->GetComponent<FieldZoo>()->target.get(),
              second->transform()->GetChild(0)->gameObject());
}

TEST_F(InstantiateTest, AnInactiveOriginalGivesAnInactiveCopyWithoutHooks) {
    // The flag is set on the template itself, so the copy starts inactive and neither Awake nor
    // OnEnable runs.
    coin->SetActive(false);
    journal.Clear();
    GameObject* copy = engine::Instantiate(*coin);
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->activeSelf());
    EXPECT_TRUE(journal.entries().empty());
}

TEST_F(InstantiateTest, AnUnregisteredComponentMakesNothing) {
    const std::size_t before = context.runtime().ActiveScene().objectCount();
    GameObject* original = GameObject::Create("odd");
    original->AddComponent<scene_tests::Unregistered>();
    EXPECT_EQ(engine::Instantiate(*original), nullptr);
    // The one extra object is the original created above; the failed copy leaves nothing behind.
    EXPECT_EQ(context.runtime().ActiveScene().objectCount(), before + 1);
    ASSERT_FALSE(context.log().lines().empty());
    EXPECT_EQ(context.log().lines().back().level, engine::LogLevel::Error);
}

}  // namespace
