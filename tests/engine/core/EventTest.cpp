/*
 * Checks how Event calls, compares and removes its listeners. A Listener is bound to an object's
 * method or made from a function. It is registered by AddListener and taken out by RemoveListener,
 * or registered by Subscribe, whose Subscription removes it on going away. The harder cases change
 * the event while it is calling, or end a listener's target, its scope or the event itself early.
 */
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using engine::Event;
using engine::Listener;

namespace {

// Has two methods with the same signature, so listeners can differ by target, by operation or by
// both. The list is shared and not owned, which lets entries from two targets show their relative
// order.
struct Listenerish {
    std::vector<std::string>* calls;
    std::string name;
    void OnValue(int value) { calls->push_back(name + ":" + std::to_string(value)); }
    void OnOther(int value) { calls->push_back(name + "-other:" + std::to_string(value)); }
};

TEST(EventTest, InvokesInRegistrationOrderAndRemovesByTargetAndOperation) {
    std::vector<std::string> calls;
    Listenerish a{&calls, "a"};
    Listenerish b{&calls, "b"};
    Event<int> event;
    event.AddListener(Listener<int>::Bind(&a, &Listenerish::OnValue));
    event.AddListener(Listener<int>::Bind(&b, &Listenerish::OnValue));
    event.AddListener(Listener<int>::Bind(&a, &Listenerish::OnOther));
    event.Invoke(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"a:1", "b:1", "a-other:1"}));

    // Built anew, equal by target and operation: removes the earlier registration only.
    event.RemoveListener(Listener<int>::Bind(&a, &Listenerish::OnValue));
    calls.clear();
    event.Invoke(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"b:2", "a-other:2"}));

    // The same operation on another target is a different listener.
    event.RemoveListener(Listener<int>::Bind(&b, &Listenerish::OnOther));
    EXPECT_EQ(event.ListenerCount(), 2u);
}

TEST(EventTest, FunctionListenersAreEqualOnlyToTheirOwnCopies) {
    int hits = 0;
    // The two lambdas have the same body but count as different listeners: first is equal to its
    // own copies, and removing twin leaves it registered.
    auto first = Listener<>::FromFunction([&hits] { ++hits; });
    auto twin = Listener<>::FromFunction([&hits] { ++hits; });
    Event<> event;
    event.AddListener(first);
    event.RemoveListener(twin);
    event.Invoke();
    EXPECT_EQ(hits, 1);
    event.RemoveListener(first);
    event.Invoke();
    EXPECT_EQ(hits, 1);
}

TEST(EventTest, ListenersChangingTheEventDuringInvocation) {
    Event<> event;
    std::vector<std::string> calls;
    Listener<> late = Listener<>::FromFunction([&calls] { calls.push_back("late"); });
    Listener<> victim = Listener<>::FromFunction([&calls] { calls.push_back("victim"); });
    // Declared before it gets its function, because the function refers to it. The capture is by
    // reference, so the call sees the assigned listener and not the empty one.
    Listener<> self;
    self = Listener<>::FromFunction([&] {
        calls.push_back("self");
        event.RemoveListener(self);
        event.RemoveListener(victim);
        event.AddListener(late);
    });
    event.AddListener(self);
    event.AddListener(victim);
    event.Invoke();
    // Removal takes effect within the running call, so victim is skipped though its turn was still
    // to come. An addition waits: late is first called by the next Invoke.
    EXPECT_EQ(calls, std::vector<std::string>{"self"});
    calls.clear();
    event.Invoke();
    EXPECT_EQ(calls, std::vector<std::string>{"late"});
}

TEST(EventTest, ListenerOfADestroyedEngineObjectIsSkippedNotCalled) {
    testing_support::TestContext context;
    class Counter : public engine::Component {
    public:
        int* hits = nullptr;
        void Hit() { ++*hits; }
    };
    int hits = 0;
    auto* counter = engine::GameObject::Create("counter")->AddComponent<Counter>();
    counter->hits = &hits;
    Event<> event;
    event.AddListener(Listener<>::Bind(counter, &Counter::Hit));
    event.Invoke();
    engine::Destroy(counter->gameObject());
    // A frame passes after Destroy, so that the object is gone when the event is invoked again.
    context.Step();
    event.Invoke();
    EXPECT_EQ(hits, 1);
}

TEST(EventTest, ASubscriptionRemovesItsListenerWhenItGoesHoweverItGoes) {
    Event<> event;
    std::vector<std::string> calls;
    // The name is taken and captured by value, since the listener outlives this call.
    auto listener = [&calls](std::string name) {
        return Listener<>::FromFunction([&calls, name] { calls.push_back(name); });
    };
    Event<>::Subscription kept = event.Subscribe(listener("kept"));
    {
        Event<>::Subscription scoped = event.Subscribe(listener("scoped"));
        Event<>::Subscription reset = event.Subscribe(listener("reset"));
        event.Invoke();
        // Reset removes its listener now, while scoped loses its own at the closing brace.
        reset.Reset();
        EXPECT_FALSE(reset.active());
    }
    Event<>::Subscription moved = event.Subscribe(listener("moved"));
    // The registration goes along with the move: moved turns inactive, and target answers for that
    // listener until the next assignment.
    Event<>::Subscription target = std::move(moved);
    target = event.Subscribe(listener("replacement"));  // assigning over one removes it
    calls.clear();
    event.Invoke();
    EXPECT_EQ(calls, (std::vector<std::string>{"kept", "replacement"}));
    EXPECT_FALSE(moved.active());
    EXPECT_EQ(event.ListenerCount(), 2u);

    // Removed by equality instead, a subscription reads inactive and its end changes nothing.
    Listener<> twin = listener("twin");
    Event<>::Subscription byEquality = event.Subscribe(twin);
    event.RemoveListener(twin);
    EXPECT_FALSE(byEquality.active());
    EXPECT_TRUE(kept.active());
}

TEST(EventTest, AScopeUnwoundByAThrowingListenerLeavesNoListenerBehind) {
    Event<int> event;
    int heard = 0;
    // Registered first, so with the value 1 it throws before the observer's turn comes.
    event.AddListener(Listener<int>::FromFunction([](int value) {
        if (value == 1) {
            throw std::runtime_error("listener failed");
        }
    }));
    auto frame = [&](int value) {
        // Lives for one call of frame, and its destructor also runs when the exception unwinds the
        // scope.
        Event<int>::Subscription observer =
            event.Subscribe(Listener<int>::FromFunction([&heard](int) { ++heard; }));
        event.Invoke(value);
    };
    frame(0);
    EXPECT_THROW(frame(1), std::runtime_error);
    EXPECT_EQ(event.ListenerCount(), 1u);
    frame(2);
    // Frames 0 and 2 count one each and frame 1 none. An observer left over from frame 1 would
    // make it 3.
    EXPECT_EQ(heard, 2) << "the observer of the thrown frame was gone before the next";
}

TEST(EventTest, ASubscriptionMayOutliveItsEvent) {
    auto event = std::make_unique<Event<>>();
    Event<>::Subscription subscription = event->Subscribe(Listener<>::FromFunction([] {}));
    event.reset();
    // The subscription has to learn that its event is gone: it reads inactive, and Reset has
    // nothing left to remove.
    EXPECT_FALSE(subscription.active());
    subscription.Reset();
}

}  // namespace
