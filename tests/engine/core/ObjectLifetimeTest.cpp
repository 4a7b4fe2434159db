/*
 * Checks how long references stay valid as objects, components and data assets are destroyed.
 * Destroy() marks its target and the removal comes at the end of a frame, or after a delay in game
 * time, so tests let frames pass before they look at a Ref again. The Ref then reads as null, and
 * dereferencing it fails a check whose message CheckTrap returns. Assets live in a registry
 * outside the scenes and go after them at shutdown. A raw pointer to a destroyed object is dead
 * once that frame ends, which is why the tests ask a Ref about it.
 */
#include "engine/core/DataAsset.h"
#include "engine/core/GameObject.h"
#include "support/CheckTrap.h"
#include "support/Recorder.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

#include <functional>

using engine::GameObject;
using engine::Ref;
using testing_support::HookRecorder;
using testing_support::Journal;
using testing_support::TestContext;

namespace {

// Has no hooks or data of its own; it serves as a component type to add, look up and cast to.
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
    // 0.45 s falls short of the 0.5 s delay and 0.55 s in total is past it, which leaves room on
    // both sides for rounding to whole frames.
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

    // The request comes before the first frame, so the grandchild's Start still runs in that frame
    // and the removal follows at its end.
    engine::Destroy(parent);
    context.Step();

    EXPECT_FALSE(childRef);
    EXPECT_FALSE(recorderRef);
    EXPECT_EQ(journal.entries(), (std::vector<std::string>{"c.Awake", "c.OnEnable", "c.Start",
                                                           "c.OnDisable", "c.OnDestroy"}));
    // An ASSERT, because the next line needs roots()[0] to exist.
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
    // The Ref is declared for Component while the object is a Marker. The cast goes by the
    // object's real type and yields an empty Ref for an unrelated one.
    Ref<engine::Component> asComponent(object->AddComponent<Marker>());
    EXPECT_TRUE(engine::RefCast<Marker>(asComponent));
    EXPECT_FALSE(engine::RefCast<HookRecorder>(asComponent));
}

TEST(RefTest, DereferencingAGoneObjectFailsNamingItWhileGetStillReadsNull) {
    struct Case {
        const char* name;
        // Makes a reference, destroys what it names if anything, and dereferences it.
        std::function<void(TestContext&)> run;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"a component, through ->",
         [](TestContext& context) {
             GameObject* holder = GameObject::Create("holder");
             Ref<engine::Component> ref(holder->AddComponent<Marker>());
             // Destroying the holder takes the Marker along. The expected message still gives the
             // Ref's declared type, the component's real type and the holder's name, although the
             // object is gone.
             engine::Destroy(holder);
             context.Step();
             EXPECT_EQ(ref.get(), nullptr);
             EXPECT_FALSE(ref);
             ref->SetEnabled(false);
         },
         "Ref<engine::Component> dereferenced after its (anonymous namespace)::Marker 'holder' "
         "was destroyed; test it before use (destroyed counts as null)"},
        {"an object renamed before it went, through *",
         [](TestContext&) {
             Ref<GameObject> ref(GameObject::Create("doomed"));
             // The message has to carry the latest name, not the one given at creation.
             ref->SetName("renamed");
             // No hook is running, so immediate destruction is permitted, and it empties the Ref
             // without a frame passing.
             ref->DestroyImmediate();
             EXPECT_EQ(ref.get(), nullptr);
             (*ref).SetActive(true);
         },
         "Ref<engine::GameObject> dereferenced after its engine::GameObject 'renamed' was "
         "destroyed; test it before use (destroyed counts as null)"},
        {"a reference never set",
         [](TestContext&) {
             // Worded apart from the destroyed cases, since there was no object whose type or name
             // could be given.
             Ref<GameObject> ref;
             ref->SetActive(true);
         },
         "Ref<engine::GameObject> dereferenced while empty; test it before use"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestContext context;
        testing_support::CheckTrap trap;
        std::optional<std::string> failure = trap.Run([&] { c.run(context); });
        // An ASSERT, because `*failure` needs a value; a case that got past its dereference would
        // have none.
        ASSERT_TRUE(failure);
        EXPECT_EQ(*failure, c.message);
    }
}

class SampleAsset : public engine::DataAsset {
public:
    // Null leaves OnDestroy silent, so tests that do not listen can ignore it.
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
    // The second asset is what the lookup must find once the first has gone.
    engine::DataAssets::Create<SampleAsset>();
    EXPECT_EQ(engine::DataAssets::FindFirstOfType<SampleAsset>(), first);
    // A lookup by the base type matches derived assets too.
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
        // The inner block ends the context before the journal is read, so the list holds what
        // shutdown recorded.
        TestContext context;
        engine::DataAssets::Create<SampleAsset>()->journal = &journal;
        GameObject::Create("actor")->AddComponent<HookRecorder>(&journal, "c", false);
        // Drops the Awake and OnEnable entries. No frame runs in this test, so there is no Start
        // to expect.
        journal.Clear();
    }
    EXPECT_EQ(journal.entries(),
              (std::vector<std::string>{"c.OnDisable", "c.OnDestroy", "asset.OnDestroy"}));
    EXPECT_EQ(engine::DataAssets::Count(), 0u);
}

}  // namespace
