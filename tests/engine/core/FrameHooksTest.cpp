// The runtime walks, for each frame hook, only the components whose type overrides it: these
// tests check the detection and that every overriding component still runs, in joining order.

#include "engine/core/GameObject.h"
#include "engine/reflect/ComponentRegistry.h"
#include "support/Recorder.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using engine::Component;
using engine::GameObject;
using testing_support::Journal;
using testing_support::TestContext;
using Entries = std::vector<std::string>;

namespace {

// Notes "<label>.<hook>" for the frame hooks each type below overrides.
class Noting : public Component {
public:
    // Not owned, and null until it is set after the component was added, so no hook may call Note
    // before that. The journal must outlive the component.
    Journal* journal = nullptr;
    std::string label;

protected:
    void Note(const char* hook) { journal->Add(label + "." + hook); }
};

class UpdateOnly : public Noting {
public:
    void Update() override { Note("Update"); }
};

// Overrides nothing itself: the hook comes from its base.
class InheritsUpdate : public UpdateOnly {};

// Its override is private, as a subclass may declare it.
class PrivateLateUpdate : public Noting {
    // Naming this member from outside the class is an access error, so detection cannot depend on
    // that. A virtual call through the base does not need access to the override.
    void LateUpdate() override { Note("LateUpdate"); }
};

class FixedAndLate : public Noting {
public:
    void FixedUpdate() override { Note("FixedUpdate"); }
    void LateUpdate() override {
        // The explicit base call adds no entry of its own: the expected journals hold a single
        // a.LateUpdate per frame.
        Noting::LateUpdate();
        Note("LateUpdate");
    }
};

// Contact hooks count towards the mask as well. The bodies are empty because an override is
// detected by its presence, not by what it does.
class ContactListener : public Component {
public:
    void OnTriggerStay(engine::Collider*) override {}
    void OnCollisionEnter(const engine::Collision&) override {}
};

// Start is not among the hooks in the mask, so this type has an empty one although it overrides
// something.
class NoFrameHooks : public Noting {
public:
    void Start() override { Note("Start"); }
};

TEST(FrameHooksTest, ATypeHasTheHooksItOrItsBasesOverride) {
    struct Case {
        const char* type;
        std::uint16_t hooks;
        std::uint16_t expected;
    };
    // Hooks are bits combined with or. The masks are compared exactly, so a hook reported without
    // an override fails just as a missed one does.
    const Case cases[] = {
        {"Component", Component::HooksOf<Component>(), 0},
        {"NoFrameHooks", Component::HooksOf<NoFrameHooks>(), 0},
        {"UpdateOnly", Component::HooksOf<UpdateOnly>(), Component::kUpdateHook},
        {"InheritsUpdate", Component::HooksOf<InheritsUpdate>(), Component::kUpdateHook},
        {"PrivateLateUpdate", Component::HooksOf<PrivateLateUpdate>(), Component::kLateUpdateHook},
        {"FixedAndLate", Component::HooksOf<FixedAndLate>(),
         Component::kFixedUpdateHook | Component::kLateUpdateHook},
        {"HookRecorder", Component::HooksOf<testing_support::HookRecorder>(),
         Component::kFixedUpdateHook | Component::kUpdateHook | Component::kLateUpdateHook},
        {"ContactListener", Component::HooksOf<ContactListener>(),
         Component::kTriggerStayHook | Component::kCollisionEnterHook},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.hooks, c.expected) << c.type;
    }
}

template <class T>
T* AddNoting(GameObject* object, Journal& journal, std::string label) {
    // The journal and label are set after AddComponent returns, so a hook that ran inside that
    // call would find the journal null. The types used here note only in Start and the frame
    // hooks.
    T* component = object->AddComponent<T>();
    component->journal = &journal;
    component->label = std::move(label);
    return component;
}

TEST(FrameHooksTest, EveryOverridingComponentRunsInJoiningOrderWhateverItsNeighbours) {
    // Declared before the context and so destroyed after it, since the components keep a pointer
    // to it.
    Journal journal;
    TestContext context;
    GameObject* first = GameObject::Create("first");
    GameObject* second = GameObject::Create("second");
    // The two objects take turns, so that joining order differs from an order by object: d is
    // added to the first object after c has joined the second.
    AddNoting<FixedAndLate>(first, journal, "a");
    AddNoting<NoFrameHooks>(first, journal, "b");
    AddNoting<InheritsUpdate>(second, journal, "c");
    AddNoting<PrivateLateUpdate>(first, journal, "d");
    AddNoting<UpdateOnly>(second, journal, "e");
    context.Step();  // Starts
    // Drops what the first frame noted, b.Start among it, so that the comparison covers one
    // regular frame.
    journal.Clear();
    // A frame of this length is expected to hold exactly one FixedUpdate, which comes before the
    // Update walk, with LateUpdate last.
    context.Step(1, 0.02f);
    EXPECT_EQ(journal.entries(),
              (Entries{"a.FixedUpdate", "c.Update", "e.Update", "a.LateUpdate", "d.LateUpdate"}));

    // Going off and on again puts a component last in each of its walks: the object's three
    // go back in their order, and c, once enabled again, comes after e.
    first->SetActive(false);
    first->SetActive(true);
    journal.Clear();
    context.Step(1, 0.02f);
    // The list is the same as before: a and d share only the LateUpdate walk and keep their order
    // there, while c and e belong to the other object and were not touched.
    EXPECT_EQ(journal.entries(),
              (Entries{"a.FixedUpdate", "c.Update", "e.Update", "a.LateUpdate", "d.LateUpdate"}));
    second->GetComponent<InheritsUpdate>()->SetEnabled(false);
    second->GetComponent<InheritsUpdate>()->SetEnabled(true);
    journal.Clear();
    context.Step(1, 0.02f);
    EXPECT_EQ(journal.entries(),
              (Entries{"a.FixedUpdate", "e.Update", "c.Update", "a.LateUpdate", "d.LateUpdate"}));
}

TEST(FrameHooksTest, AComponentMadeByTheRegistryRunsItsHooks) {
    engine::ComponentRegistry registry;
    registry.Add<UpdateOnly, Component>("UpdateOnly");
    Journal journal;
    TestContext context;
    GameObject* object = GameObject::Create("made");
    // This AddComponent takes a component that already exists and no type argument, so the hooks
    // must be known from the registered type. The cast back is valid because the name was
    // registered for UpdateOnly.
    auto* made =
        static_cast<UpdateOnly*>(object->AddComponent(registry.Find("UpdateOnly")->Create()));
    made->journal = &journal;
    made->label = "m";
    context.Step(2);
    // One Update per frame, the first frame included.
    EXPECT_EQ(journal.entries(), (Entries{"m.Update", "m.Update"}));
}

TEST(FrameHooksTest, AWalkOverAnObjectsComponentsMaySkipThoseWithoutAHook) {
    TestContext context;
    GameObject* object = GameObject::Create("mixed");
    object->AddComponent<NoFrameHooks>();
    auto* listener = object->AddComponent<ContactListener>();
    object->AddComponent<UpdateOnly>();
    std::vector<Component*> all;
    object->ForEachComponent([&all](Component& component) { all.push_back(&component); });
    // Compared with the object's own list and not with a fixed 3, so components that an object may
    // have by itself do not matter.
    EXPECT_EQ(all.size(), object->components().size());
    std::vector<Component*> staying;
    // The mask narrows the walk to types that override the hook, so NoFrameHooks and UpdateOnly
    // must be left out. Only the selection is tested, as the hook itself is not called here.
    object->ForEachComponent([&staying](Component& component) { staying.push_back(&component); },
                             Component::kTriggerStayHook);
    EXPECT_EQ(staying, std::vector<Component*>{listener});
}

}  // namespace
