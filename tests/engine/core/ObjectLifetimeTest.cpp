#include "engine/core/DataAsset.h"
#include "engine/core/GameObject.h"
#include "support/Recorder.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

using engine::GameObject;
using engine::Ref;
using testing_support::HookRecorder;
using testing_support::Journal;
using testing_support::TestContext;

namespace {

class Marker : public engine::Component {};

TEST(RefTest, EmptiesOnlyWhenTheRuntimeRemovesTheObjectAtTheEndOfTheFrame) {
    TestContext context;
    GameObject* object = GameObject::Create("doomed");
    Ref<GameObject> ref(object);
    Ref<Marker> component(object->AddComponent<Marker>());

    engine::Destroy(object);
    EXPECT_TRUE(ref) << "still usable within the frame that asked for destruction";
    EXPECT_TRUE(ref->IsMarkedForDestroy());
    context.Step();
    EXPECT_FALSE(ref);
    EXPECT_FALSE(component);
    EXPECT_TRUE(ref == nullptr);
}

TEST(RefTest, DelayedDestroyWaitsForGameTime) {
    TestContext context;
    Ref<GameObject> ref(GameObject::Create("later"));
    engine::Destroy(ref.get(), 0.5f);
    context.Simulate(0.45f);
    EXPECT_TRUE(ref);
    context.Simulate(0.1f);
    EXPECT_FALSE(ref);
}

TEST(RefTest, DestroyingAParentTakesChildrenAndComponentsWithIt) {
    Journal journal;  // outlives the context, whose shutdown still records
    TestContext context;
    GameObject* parent = GameObject::Create("parent");
    GameObject* child = GameObject::Create("child", parent->transform());
    GameObject* grandchild = GameObject::Create("grandchild", child->transform());
    auto* recorder = grandchild->AddComponent<HookRecorder>(&journal, "c", false);
    Ref<GameObject> childRef(child);
    Ref<HookRecorder> recorderRef(recorder);
    GameObject* bystander = GameObject::Create("bystander");

    engine::Destroy(parent);
    context.Step();

    EXPECT_FALSE(childRef);
    EXPECT_FALSE(recorderRef);
    EXPECT_EQ(journal.entries(), (std::vector<std::string>{"c.Awake", "c.OnEnable", "c.Start",
                                                           "c.OnDisable", "c.OnDestroy"}));
    ASSERT_EQ(context.runtime().ActiveScene().roots().size(), 1u);
    EXPECT_EQ(context.runtime().ActiveScene().roots()[0], bystander->transform());
}

TEST(RefTest, DestroyingOneComponentLeavesTheObject) {
    TestContext context;
    GameObject* object = GameObject::Create("holder");
    Ref<Marker> marker(object->AddComponent<Marker>());
    engine::Destroy(marker.get());
    context.Step();
    EXPECT_FALSE(marker);
    EXPECT_EQ(object->GetComponent<Marker>(), nullptr);
    EXPECT_NE(object->transform(), nullptr);
}

TEST(RefTest, RefCastViewsTheDerivedTypeOrNothing) {
    TestContext context;
    GameObject* object = GameObject::Create("holder");
    Ref<engine::Component> asComponent(object->AddComponent<Marker>());
    EXPECT_TRUE(engine::RefCast<Marker>(asComponent));
    EXPECT_FALSE(engine::RefCast<HookRecorder>(asComponent));
}

class SampleAsset : public engine::DataAsset {
public:
    Journal* journal = nullptr;
    void OnDestroy() override {
        if (journal) {
            journal->Add("asset.OnDestroy");
        }
    }
};

TEST(DataAssetTest, RegistryFindsTheFirstLoadedAssetAndForgetsDestroyedOnes) {
    TestContext context;
    EXPECT_EQ(engine::DataAssets::FindFirstOfType<SampleAsset>(), nullptr);
    auto* first = engine::DataAssets::Create<SampleAsset>();
    engine::DataAssets::Create<SampleAsset>();
    EXPECT_EQ(engine::DataAssets::FindFirstOfType<SampleAsset>(), first);
    EXPECT_EQ(engine::DataAssets::FindFirstOfType<engine::DataAsset>(), first);

    Ref<SampleAsset> ref(first);
    engine::Destroy(first);
    context.Step();
    EXPECT_FALSE(ref);
    EXPECT_NE(engine::DataAssets::FindFirstOfType<SampleAsset>(), nullptr);
}

TEST(DataAssetTest, ShutdownDestroysScenesBeforeAssets) {
    Journal journal;
    {
        TestContext context;
        engine::DataAssets::Create<SampleAsset>()->journal = &journal;
        GameObject::Create("actor")->AddComponent<HookRecorder>(&journal, "c", false);
        journal.Clear();
    }
    EXPECT_EQ(journal.entries(),
              (std::vector<std::string>{"c.OnDisable", "c.OnDestroy", "asset.OnDestroy"}));
    EXPECT_EQ(engine::DataAssets::Count(), 0u);
}

}  // namespace
