/*
 * Tests the named event bus: who hears a trigger, which names match, and how payload types are
 * kept apart. Subscriber registers itself when enabled and unregisters when disabled, and writes
 * what it hears into a list that the tests compare. Triggers call listeners before returning, so
 * no test needs to step a frame between a trigger and its check.
 */
#include "engine/core/GameObject.h"
#include "game/core/EventManager.h"
#include "game/core/EventNames.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

using engine::Listener;
using game::EventManager;

namespace {

// A component that listens to OnFinished for as long as it is enabled. The typed handlers are not
// registered here; the tests that need them bind them by hand.
class Subscriber : public engine::Component {
public:
    std::vector<std::string> heard;
    void OnFinished() { heard.push_back("finished"); }
    void OnZombie(engine::Object* payload) { heard.push_back("zombie:" + payload->name()); }
    void OnCount(int value) { heard.push_back("count:" + std::to_string(value)); }
    void OnEnable() override {
        EventManager::Instance()->StartListening(game::EventNames::OnFinished,
                                                 Listener<>::Bind(this, &Subscriber::OnFinished));
    }
    void OnDisable() override {
        // Builds a second listener from the same object and method. Removal works because
        // listeners match by what they are bound to, so no handle has to be kept from OnEnable.
        EventManager::Instance()->StopListening(game::EventNames::OnFinished,
                                                Listener<>::Bind(this, &Subscriber::OnFinished));
    }
};

TEST(EventManagerTest, ListenersRegisteredWhileEnabledHearTriggersSynchronously) {
    testing_support::TestContext context;
    // The new object is active, so AddComponent enables the subscriber at once and it is already
    // listening when the next line triggers.
    auto* subscriber = engine::GameObject::Create("listener")->AddComponent<Subscriber>();
    EventManager::Instance()->TriggerEvent(game::EventNames::OnFinished);
    EXPECT_EQ(subscriber->heard, std::vector<std::string>{"finished"});

    // Disabling unregisters with a listener built anew; the name stays in the table.
    subscriber->SetEnabled(false);
    EventManager::Instance()->TriggerEvent(game::EventNames::OnFinished);
    EXPECT_EQ(subscriber->heard.size(), 1u);
    EXPECT_TRUE(EventManager::Instance()->HasEvent(game::EventNames::OnFinished));
}

TEST(EventManagerTest, UnknownNamesCaseAndLateListenersAreIgnored) {
    testing_support::TestContext context;
    auto* subscriber = engine::GameObject::Create("listener")->AddComponent<Subscriber>();
    EventManager* bus = EventManager::Instance();
    // Neither triggering nor removing an unknown name throws, and neither adds the name to the
    // table.
    bus->TriggerEvent("Never_Registered");
    bus->StopListening("Never_Registered", Listener<>::Bind(subscriber, &Subscriber::OnFinished));
    EXPECT_FALSE(bus->HasEvent("Never_Registered"));

    // The subscriber listens to OnFinished, so a match that ignored case would be heard here.
    bus->TriggerEvent("eventname_onfinished");
    EXPECT_TRUE(subscriber->heard.empty()) << "names are case-sensitive";

    bus->TriggerEvent("Late");
    bus->StartListening("Late", Listener<>::Bind(subscriber, &Subscriber::OnFinished));
    EXPECT_TRUE(subscriber->heard.empty()) << "a trigger is not stored for later listeners";
}

TEST(EventManagerTest, TypedEventsAreSeparateFromParameterlessOnesWithTheSameName) {
    testing_support::TestContext context;
    auto* subscriber = engine::GameObject::Create("listener")->AddComponent<Subscriber>();
    EventManager* bus = EventManager::Instance();
    // Both registrations use one name, yet each trigger reaches just the listener with its own
    // signature: the object trigger gives "zombie:listener", the plain one "finished".
    bus->StartListening<engine::Object*>(
        game::EventNames::OnZombieDies,
        Listener<engine::Object*>::Bind(subscriber, &Subscriber::OnZombie));
    bus->StartListening(game::EventNames::OnZombieDies,
                        Listener<>::Bind(subscriber, &Subscriber::OnFinished));
    bus->TriggerEvent<engine::Object*>(game::EventNames::OnZombieDies, subscriber->gameObject());
    EXPECT_EQ(subscriber->heard, std::vector<std::string>{"zombie:listener"});
    subscriber->heard.clear();
    bus->TriggerEvent(game::EventNames::OnZombieDies);
    EXPECT_EQ(subscriber->heard, std::vector<std::string>{"finished"});

    bus->StartListening<int>("Count", Listener<int>::Bind(subscriber, &Subscriber::OnCount));
    bus->TriggerEvent<int>("Count", 3);
    EXPECT_EQ(subscriber->heard.back(), "count:3");
    // Int events live in a table of their own, so the object bus does not know the name.
    EXPECT_FALSE(EventManager::ObjectEventManager::Instance()->HasEvent("Count"));
}

TEST(EventManagerTest, UnsupportedPayloadTypeFailsAndChangesNothing) {
    testing_support::TestContext context;
    EventManager* bus = EventManager::Instance();
    // The listener itself is valid for double; it is the bus that has no table for that type.
    auto listener = Listener<double>::FromFunction([](double) {});
    try {
        bus->StartListening<double>("Typed", listener);
        FAIL() << "expected a not-supported error";
    } catch (const game::NotSupportedError& error) {
        EXPECT_EQ(std::string(error.what()), "double is not suported");
    }
    // The bus is chosen by type identity: a component pointer is not an object pointer.
    EXPECT_THROW(bus->TriggerEvent<Subscriber*>("Typed", nullptr), game::NotSupportedError);
    // The type is refused before anything is stored, so the name appears in neither the plain
    // table nor the object one.
    EXPECT_FALSE(bus->HasEvent("Typed"));
    EXPECT_FALSE(EventManager::ObjectEventManager::Instance()->HasEvent("Typed"));
}

}  // namespace
