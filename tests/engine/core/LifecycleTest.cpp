#include "engine/core/GameObject.h"
#include "support/Recorder.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

using engine::GameObject;
using testing_support::HookRecorder;
using testing_support::Journal;
using testing_support::TestContext;
using Entries = std::vector<std::string>;

namespace {

HookRecorder* Record(GameObject* object, Journal& journal, std::string label, bool frames = false) {
    return object->AddComponent<HookRecorder>(&journal, std::move(label), frames);
}

TEST(LifecycleTest, ANewComponentWakesAtOnceAndStartsBeforeItsFirstFrame) {
    Journal journal;  // outlives the context, whose shutdown still records
    TestContext context;
    GameObject* object = GameObject::Create("actor");
    Record(object, journal, "a");
    Record(object, journal, "b", true);
    EXPECT_EQ(journal.entries(), (Entries{"a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable"}));

    context.Step(2);
    EXPECT_EQ(journal.entries(),
              (Entries{"a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable", "a.Start", "b.Start",
                       "b.Update", "b.LateUpdate", "b.FixedUpdate", "b.Update", "b.LateUpdate"}));
}

TEST(LifecycleTest, ActivationCascadesThroughChildrenAndRespectsTheirOwnFlags) {
    Journal journal;  // outlives the context, whose shutdown still records
    TestContext context;
    GameObject* parent = GameObject::Create("parent");
    GameObject* child = GameObject::Create("child", parent->transform());
    GameObject* sleeper = GameObject::Create("sleeper", parent->transform());
    sleeper->SetActive(false);
    Record(parent, journal, "p");
    Record(child, journal, "c");
    HookRecorder* dormant = Record(sleeper, journal, "s");
    context.Step();
    journal.Clear();

    parent->SetActive(false);
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_TRUE(child->activeSelf());
    EXPECT_EQ(journal.entries(), (Entries{"p.OnDisable", "c.OnDisable"}));

    journal.Clear();
    sleeper->SetActive(true);
    EXPECT_FALSE(sleeper->activeInHierarchy()) << "parent is still inactive";
    EXPECT_EQ(journal.entries(), Entries{});

    parent->SetActive(true);
    EXPECT_EQ(journal.entries(), (Entries{"p.OnEnable", "c.OnEnable", "s.Awake", "s.OnEnable"}))
        << "an object first active now wakes then";
    context.Step();
    EXPECT_EQ(journal.entries().back(), "s.Start");
    EXPECT_TRUE(dormant->isActiveAndEnabled());
}

TEST(LifecycleTest, DisabledComponentWakesButStartsOnlyOnceEnabled) {
    Journal journal;  // outlives the context, whose shutdown still records
    TestContext context;
    GameObject* object = GameObject::Create("actor");
    object->SetActive(false);
    HookRecorder* recorder = Record(object, journal, "c", true);
    recorder->SetEnabled(false);
    object->SetActive(true);
    context.Step();
    EXPECT_EQ(journal.entries(), Entries{"c.Awake"});

    recorder->SetEnabled(true);
    context.Step();
    recorder->SetEnabled(false);
    recorder->SetEnabled(true);
    EXPECT_EQ(journal.entries(),
              (Entries{"c.Awake", "c.OnEnable", "c.Start", "c.FixedUpdate", "c.Update",
                       "c.LateUpdate", "c.OnDisable", "c.OnEnable"}));
}

TEST(LifecycleTest, TransformCannotBeDisabledOrDestroyedAlone) {
    TestContext context;
    GameObject* object = GameObject::Create("actor");
    object->transform()->SetEnabled(false);
    EXPECT_TRUE(object->transform()->enabled());
    engine::Destroy(object->transform());
    context.Step();
    EXPECT_NE(object->GetComponent<engine::Transform>(), nullptr);
}

TEST(LifecycleTest, ObjectCreatedDuringAFrameGetsItsStartBeforeItsFirstUpdate) {
    Journal journal;  // outlives the context, whose shutdown still records
    TestContext context;

    class Spawner : public engine::Component {
    public:
        Journal* journal = nullptr;
        void Update() override {
            if (!spawned) {
                spawned = true;
                Record(GameObject::Create("spawned"), *journal, "n", true);
            }
        }
        bool spawned = false;
    };
    GameObject::Create("spawner")->AddComponent<Spawner>()->journal = &journal;
    context.Step(3);  // at 1/60 s per frame, physics steps fall in frames 2 and 3
    Entries expected{"n.Awake",      "n.OnEnable",    "n.Start",  "n.FixedUpdate", "n.Update",
                     "n.LateUpdate", "n.FixedUpdate", "n.Update", "n.LateUpdate"};
    EXPECT_EQ(journal.entries(), expected);
}

}  // namespace
