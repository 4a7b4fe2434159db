/*
 * Checks when component hooks fire as objects are created, activated, disabled and destroyed, and
 * what happens when a hook changes the scene under the engine. HookRecorder components write
 * label.hook entries into a Journal, and comparing whole lists makes a surplus or misplaced call
 * fail as well as a lost one. Meddler extends the recorder with an action run from inside a chosen
 * hook. The table test builds on it: a case either goes through with no error logged or is refused
 * with a given message. Adding an enabled component to an active object runs Awake and OnEnable
 * before AddComponent returns, which decides much of the set-up order.
 */
#include "engine/core/GameObject.h"
#include "support/CheckTrap.h"
#include "support/Recorder.h"
#include "support/TestContext.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>

using engine::GameObject;
using testing_support::HookRecorder;
using testing_support::Journal;
using testing_support::TestContext;
using Entries = std::vector<std::string>;

namespace {

// With `frames` left false the recorder keeps FixedUpdate, Update and LateUpdate out of the
// journal, so the expected lists hold just the lifecycle hooks.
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

    // Two frames of 1/60 s reach 0.033 s, so the one physics step, due at 0.02 s, falls in the
    // second frame. That is why FixedUpdate shows up after the first LateUpdate.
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
    // Put to sleep before its recorder is added, so that recorder does not wake with the others.
    sleeper->SetActive(false);
    Record(parent, journal, "p");
    Record(child, journal, "c");
    HookRecorder* dormant = Record(sleeper, journal, "s");
    context.Step();
    journal.Clear();

    // The child goes inactive through its parent while its own flag stays true. The sleeper has
    // not woken yet, so it gets no OnDisable.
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
    // The recorders leave out frame updates, so the late Start is the last entry even after a full
    // frame.
    EXPECT_EQ(journal.entries().back(), "s.Start");
    EXPECT_TRUE(dormant->isActiveAndEnabled());
}

TEST(LifecycleTest, DisabledComponentWakesButStartsOnlyOnceEnabled) {
    Journal journal;  // outlives the context, whose shutdown still records
    TestContext context;
    GameObject* object = GameObject::Create("actor");
    object->SetActive(false);
    HookRecorder* recorder = Record(object, journal, "c", true);
    // Disabled while the object is still inactive, hence before Awake. Activation then brings
    // Awake but neither OnEnable nor Start.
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
    // Destroy() takes effect at the end of a frame, so a frame has to pass before the transform's
    // survival proves anything.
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
    // Setting the pointer after AddComponent has returned is early enough, because it is first
    // read in Update, during Step().
    GameObject::Create("spawner")->AddComponent<Spawner>()->journal = &journal;
    context.Step(3);  // at 1/60 s per frame, physics steps fall in frames 2 and 3
    // Awake and OnEnable belong to frame 1, inside the spawner's Update. Start waits for frame 2
    // and comes ahead of that frame's physics step, and the object gets no LateUpdate in the frame
    // that made it.
    Entries expected{"n.Awake",      "n.OnEnable",    "n.Start",  "n.FixedUpdate", "n.Update",
                     "n.LateUpdate", "n.FixedUpdate", "n.Update", "n.LateUpdate"};
    EXPECT_EQ(journal.entries(), expected);
}

// A recording double that also does something once, in the hook it is told, after recording it.
class Meddler : public HookRecorder {
public:
    using Action = std::function<void(Meddler&)>;
    // Passes false for the frame hooks, so an action hung on Update runs without an Update entry
    // in the journal.
    Meddler(Journal* journal, std::string label, std::string hook, Action action)
        : HookRecorder(journal, std::move(label), false),
          hook_(std::move(hook)),
          action_(std::move(action)) {}

    void Awake() override {
        // Recording comes first here and in the hooks below, so the entry stands even when the
        // action ends in a refusal.
        HookRecorder::Awake();
        Act("Awake");
    }
    void OnEnable() override {
        HookRecorder::OnEnable();
        Act("OnEnable");
    }
    void Start() override {
        HookRecorder::Start();
        Act("Start");
    }
    void Update() override {
        HookRecorder::Update();
        Act("Update");
    }
    void OnDisable() override {
        HookRecorder::OnDisable();
        Act("OnDisable");
    }
    void OnDestroy() override {
        HookRecorder::OnDestroy();
        Act("OnDestroy");
    }

private:
    // The action is moved to a local before it runs. A hook re-entered from within the action then
    // finds nothing left to run, and the callable being executed does not sit in a member of a
    // component that might be destroyed.
    void Act(const char* hook) {
        if (action_ && hook_ == hook) {
            Action action = std::move(action_);
            // A moved-from std::function has an unspecified value, so it is cleared outright to
            // make the test above read false next time.
            action_ = nullptr;
            action(*this);
        }
    }

    std::string hook_;
    Action action_;
};

// For Awake or OnEnable on an active object the action runs inside this call, before the caller
// has the returned pointer. Such an action has to work through the Meddler& it is given.
Meddler* Meddle(GameObject* object, Journal& journal, std::string label, std::string hook,
                Meddler::Action action) {
    return object->AddComponent<Meddler>(&journal, std::move(label), std::move(hook),
                                         std::move(action));
}

struct StructuralCase {
    const char* name;
    // Builds the scene and does the change; hooks record into the journal.
    std::function<void(TestContext&, Journal&)> run;
    // The journal as it stands after `run` and before the context shuts down, so shutdown hooks do
    // not appear in it.
    Entries expected;
    // Part of the refusal's message, or empty when the change is carried out.
    std::string refusal;
};

TEST(LifecycleTest, HooksChangingTheSceneWhileTheEngineWalksIt) {
    using engine::Ref;
    // The first group is carried out: a hook may destroy another component or object at once, add
    // a component or deactivate its own object. The second group is refused: a hook may not
    // destroy at once what it is running on, nor a parent of that, and a subtree being destroyed
    // can neither lose nor gain objects.
    const std::vector<StructuralCase> cases = {
        {"a sibling destroyed at once in OnEnable is skipped and the next one still wakes",
         [](TestContext&, Journal& journal) {
             GameObject* actor = GameObject::Create("actor");
             // Inactive while it is filled, so the three components wake in one walk when it is
             // activated.
             actor->SetActive(false);
             HookRecorder* victim = nullptr;
             // Captured by reference, because the pointer is still null here and is filled in
             // below. The victim goes before it has woken, so it leaves no entry, not even
             // OnDestroy.
             Meddle(actor, journal, "a", "OnEnable",
                    [&victim](Meddler&) { victim->DestroyImmediate(); });
             victim = Record(actor, journal, "b");
             HookRecorder* next = Record(actor, journal, "c");
             actor->SetActive(true);
             EXPECT_TRUE(next->isActiveAndEnabled());
         },
         {"a.Awake", "a.OnEnable", "c.Awake", "c.OnEnable"},
         ""},
        {"an object later in the activation, destroyed at once, is skipped",
         [](TestContext&, Journal& journal) {
             GameObject* parent = GameObject::Create("parent");
             GameObject* first = GameObject::Create("first", parent->transform());
             GameObject* second = GameObject::Create("second", parent->transform());
             parent->SetActive(false);
             Meddle(parent, journal, "p", "OnEnable",
                    [second](Meddler&) { second->DestroyImmediate(); });
             Record(first, journal, "x");
             Record(second, journal, "y");
             parent->SetActive(true);
         },
         {"p.Awake", "p.OnEnable", "x.Awake", "x.OnEnable"},
         ""},
        {"a component added in Awake wakes once, before the one that added it is enabled",
         [](TestContext&, Journal& journal) {
             GameObject* actor = GameObject::Create("actor");
             // The actor is active, so p wakes inside Meddle. The nested AddComponent runs n's
             // Awake and OnEnable to the end before p goes on to its own OnEnable.
             Meddle(actor, journal, "p", "Awake",
                    [&journal](Meddler& self) { Record(self.gameObject(), journal, "n"); });
         },
         {"p.Awake", "n.Awake", "n.OnEnable", "p.OnEnable"},
         ""},
        {"deactivating its own object in OnEnable leaves the rest asleep until it is active",
         [](TestContext&, Journal& journal) {
             GameObject* actor = GameObject::Create("actor");
             actor->SetActive(false);
             // The action is spent on the first activation, where a is enabled and disabled again
             // and b is not woken. The second activation meets a plain recorder, and b gets its
             // Awake there.
             Meddle(actor, journal, "a", "OnEnable",
                    [](Meddler& self) { self.gameObject()->SetActive(false); });
             Record(actor, journal, "b");
             actor->SetActive(true);
             journal.Add("--");
             actor->SetActive(true);
             journal.Add("--");
             actor->SetActive(false);
             actor->SetActive(true);
         },
         {"a.Awake", "a.OnEnable", "a.OnDisable", "--", "a.OnEnable", "b.Awake", "b.OnEnable", "--",
          "a.OnDisable", "b.OnDisable", "a.OnEnable", "b.OnEnable"},
         ""},
        {"a sibling destroyed at once while the object goes is told once",
         [](TestContext&, Journal& journal) {
             GameObject* actor = GameObject::Create("actor");
             HookRecorder* sibling = nullptr;
             // The request for b's destruction comes while the actor is already being destroyed.
             // Both OnDisable calls still come before the first OnDestroy, and b hears each of
             // them once.
             Meddle(actor, journal, "a", "OnDisable",
                    [&sibling](Meddler&) { sibling->DestroyImmediate(); });
             sibling = Record(actor, journal, "b");
             journal.Clear();
             actor->DestroyImmediate();
         },
         {"a.OnDisable", "b.OnDisable", "a.OnDestroy", "b.OnDestroy"},
         ""},
        {"a pending Start that destroys another pending component at once",
         [](TestContext& context, Journal& journal) {
             GameObject* other = GameObject::Create("other");
             // Both components are waiting for Start, and a, added first, goes first. By then b is
             // awake and enabled, so it gets OnDisable and OnDestroy, but its Start is dropped.
             Meddle(GameObject::Create("actor"), journal, "a", "Start",
                    [other](Meddler&) { other->DestroyImmediate(); });
             Record(other, journal, "b");
             journal.Clear();
             context.Step();
         },
         {"a.Start", "b.OnDisable", "b.OnDestroy"},
         ""},
        {"Destroy() of its own object in Awake waits for the end of the frame",
         [](TestContext& context, Journal& journal) {
             GameObject* actor = GameObject::Create("actor");
             // The request does not cut the lifecycle short: OnEnable follows at once and Start
             // runs in the next frame, at whose end the object goes.
             Meddle(actor, journal, "a", "Awake",
                    [](Meddler& self) { engine::Destroy(self.gameObject()); });
             journal.Add("--");
             context.Step();
         },
         {"a.Awake", "a.OnEnable", "--", "a.Start", "a.OnDisable", "a.OnDestroy"},
         ""},
        {"Awake destroying its own object at once, as the component is added",
         [](TestContext&, Journal& journal) {
             GameObject* actor = GameObject::Create("actor");
             // Awake is still running on a component of this object, so destroying it now would
             // pull the object from under the call. The refusal breaks off the set-up, and
             // OnEnable does not follow.
             Meddle(actor, journal, "a", "Awake",
                    [](Meddler& self) { self.gameObject()->DestroyImmediate(); });
         },
         {"a.Awake"},
         "DestroyImmediate of 'actor' while hooks of 'actor' run; use Destroy() during hooks"},
        {"Awake destroying its own object at once, as the object is activated",
         [](TestContext&, Journal& journal) {
             GameObject* actor = GameObject::Create("actor");
             actor->SetActive(false);
             Meddle(actor, journal, "a", "Awake",
                    [](Meddler& self) { self.gameObject()->DestroyImmediate(); });
             // Shows that the refusal breaks off the whole activation: b gets no Awake.
             Record(actor, journal, "b");
             actor->SetActive(true);
         },
         {"a.Awake"},
         "DestroyImmediate of 'actor' while hooks of 'actor' run; use Destroy() during hooks"},
        {"a component destroying itself at once in Update",
         [](TestContext& context, Journal& journal) {
             Meddle(GameObject::Create("actor"), journal, "a", "Update",
                    [](Meddler& self) { self.DestroyImmediate(); });
             context.Step();
         },
         {"a.Awake", "a.OnEnable", "a.Start"},
         " on 'actor' while its own hooks run; use Destroy() during hooks"},
        {"a routine destroying its own object at once",
         [](TestContext& context, Journal& journal) {
             Meddle(GameObject::Create("actor"), journal, "a", "Start", [](Meddler& self) {
                 // The owner comes in as a parameter, which is copied into the coroutine frame. A
                 // capture would live in the temporary closure, which is gone when the routine
                 // resumes.
                 self.StartRoutine([](Meddler* owner) -> engine::Routine {
                     // Suspends so that the destruction comes from the resumed routine and not
                     // from Start; hence the two frames below.
                     co_await engine::WaitForNextFrame{};
                     owner->gameObject()->DestroyImmediate();
                 }(&self));
             });
             context.Step(2);
         },
         {"a.Awake", "a.OnEnable", "a.Start"},
         "DestroyImmediate of 'actor' while hooks of 'actor' run; use Destroy() during hooks"},
        {"a child's hook destroying its parent at once",
         [](TestContext& context, Journal& journal) {
             GameObject* parent = GameObject::Create("parent");
             // Destroying the parent would take the child along while the child's Start is still
             // running, so the refusal names both objects.
             Meddle(GameObject::Create("child", parent->transform()), journal, "c", "Start",
                    [parent](Meddler&) { parent->DestroyImmediate(); });
             context.Step();
         },
         {"c.Awake", "c.OnEnable", "c.Start"},
         "DestroyImmediate of 'parent' while hooks of 'child' run; use Destroy() during hooks"},
        {"an object being destroyed moving itself out of the dying subtree",
         [](TestContext&, Journal& journal) {
             GameObject* actor = GameObject::Create("actor");
             Meddle(GameObject::Create("kid", actor->transform()), journal, "k", "OnDestroy",
                    [](Meddler& self) { self.transform()->SetParent(nullptr); });
             journal.Clear();
             actor->DestroyImmediate();
         },
         {"k.OnDisable", "k.OnDestroy"},
         "SetParent: 'kid' is being destroyed and cannot move"},
        {"a new object placed under one being destroyed",
         [](TestContext&, Journal& journal) {
             GameObject* actor = GameObject::Create("actor");
             // Giving Create() a parent attaches the new object through SetParent, hence that name
             // in the expected message.
             Meddle(actor, journal, "a", "OnDestroy",
                    [](Meddler& self) { GameObject::Create("late", self.transform()); });
             journal.Clear();
             actor->DestroyImmediate();
         },
         {"a.OnDisable", "a.OnDestroy"},
         "SetParent: 'late' cannot go under 'actor', which is being destroyed; place it "
         "elsewhere"},
    };
    for (const StructuralCase& c : cases) {
        SCOPED_TRACE(c.name);
        Journal journal;
        TestContext context;
        testing_support::CheckTrap trap;
        // Holds the message of a failed check, or nothing if the case ran through.
        std::optional<std::string> refusal = trap.Run([&] { c.run(context, journal); });
        EXPECT_EQ(journal.entries(), c.expected);
        std::vector<std::string> errors;
        for (const engine::LogCapture::Line& line : context.log().lines()) {
            if (line.level == engine::LogLevel::Error) {
                errors.push_back(line.text);
            }
        }
        if (c.refusal.empty()) {
            // The message is streamed only when the expectation fails, and then `refusal` has a
            // value to dereference.
            EXPECT_FALSE(refusal) << *refusal;
            EXPECT_EQ(errors, std::vector<std::string>{});
        } else {
            // Logged as it is raised, also where the raise itself is caught (a routine's body).
            ASSERT_FALSE(errors.empty());
            // The ASSERT above leaves the test on an empty list, so front() has an element to
            // read.
            EXPECT_THAT(errors.front(), testing::HasSubstr(c.refusal));
        }
    }
}

TEST(LifecycleTest, ARefusalAbortsWithItsMessageWhenNoHandlerIsInstalled) {
    // The statement runs in a child process that is expected to die, so the journal and context
    // are built inside it. The pattern is a regular expression, hence the escaped parentheses,
    // which the substring match above does not need.
    EXPECT_DEATH(
        {
            Journal journal;
            TestContext context;
            Meddle(GameObject::Create("actor"), journal, "a", "Awake",
                   [](Meddler& self) { self.gameObject()->DestroyImmediate(); });
        },
        "DestroyImmediate of 'actor' while hooks of 'actor' run; use Destroy\\(\\) during hooks");
}

}  // namespace
