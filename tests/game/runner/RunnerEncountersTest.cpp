/*
 * Loads small stages from text, brings items within the runner's reach and checks what the contact
 * changes: power, coins, the runner's notifications and the shared encounter event.
 * RecordingRunner writes its notifications to a journal through a static pointer, and the fixture
 * adds a listener that keeps the names of collected items. Both are connected before a stage loads
 * and released after the test. Items made by Item start far away, so a test decides when the
 * contact happens by moving the item and stepping.
 */
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/scene/StageLoader.h"
#include "game/core/CharacterPowerManager.h"
#include "game/core/CoinManager.h"
#include "game/core/EventManager.h"
#include "game/course/StageItem.h"
#include "game/zombie/FollowerCharacterController.h"
#include "support/RunnerStage.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

using engine::GameObject;
using engine::InputDevice;
using engine::KeyCode;
using engine::Vec3;
using game::RunCharacterController;
using game::StageItem;
using testing_support::Journal;
using testing_support::RecordingRunner;
using testing_support::RunnerStage;
using State = game::RunCharacterAnimationController::State;

namespace {

class RunnerEncountersTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing_support::RegisterRunnerStageTypes();
        RecordingRunner::journal = &journal;
        observer = engine::Listener<const game::RunnerEncounter&>::FromFunction(
            [this](const game::RunnerEncounter& encounter) {
                // Other kinds of encounter arrive through the same event, so they are filtered out
                // before the item's name is read.
                if (encounter.kind == game::RunnerEncounter::Kind::Collected) {
                    collected.push_back(encounter.item->gameObject()->name());
                }
            });
        RunCharacterController::OnAnyEncounter().AddListener(observer);
    }
    void TearDown() override {
        // The event and the journal pointer are static and outlive the fixture. Left connected,
        // they would refer to members that no longer exist when the next test runs.
        RunCharacterController::OnAnyEncounter().RemoveListener(observer);
        RecordingRunner::journal = nullptr;
    }

    // Loads the stage and lets the runner land.
    RecordingRunner* Load(std::string_view runnerFields, std::string_view objects) {
        const engine::StageLoadResult stage =
            engine::LoadStageFromText(RunnerStage(runnerFields, objects), "encounters.stage");
        EXPECT_TRUE(stage.ok()) << stage.Report();
        // Three steps let the runner land, so the positions that tests read afterwards are on the
        // ground.
        Steps(3);
        GameObject* player = GameObject::Find("Player");
        // Returns null when the stage has no player; callers that use the result check it with
        // ASSERT_NE first.
        return player ? player->GetComponent<RecordingRunner>() : nullptr;
    }
    void Steps(int count) { context.Step(count, 0.02f); }
    static float Power() { return game::CharacterPowerManager::Instance()->CurrentPower(); }

    testing_support::TestContext context;
    Journal journal;
    std::vector<std::string> collected;
    engine::Listener<const game::RunnerEncounter&> observer;
};

// An item whose trigger reaches 3 units, far enough for the runner to stand inside it.
// `components` and `keys` add components and object keys (each starting with a comma).
std::string Item(const char* name, const char* kind, float point, const char* components = "",
                 const char* keys = "") {
    // At z = 40, with a radius of 3, the trigger is out of reach while the stage loads and the
    // runner lands. Nothing is collected until a test moves the item.
    return std::string(R"({"name": ")") + name + R"(", "tag": "StageItem", "position": [0, 0, 40],
        "components": [{"type": "SphereCollider", "isTrigger": true, "radius": 3},
                       {"type": "StageItem", "itemType": ")" +
           kind + R"(", "point": )" + std::to_string(point) + "}" + components + "]" + keys + "}";
}

TEST_F(RunnerEncountersTest, AnItemCountsOnlyWithinOneAndAHalfUnitsAndOnlyOnce) {
    RecordingRunner* runner = Load("", Item("Switch", "Switch", 0));
    ASSERT_NE(runner, nullptr);
    engine::Transform* item = GameObject::Find("Switch")->transform();
    const Vec3 at = runner->transform()->position();
    // Inside the trigger but 1.51 away: retried at every step, never taken.
    item->SetPosition(at + Vec3(0, 0, 1.51f));
    Steps(10);
    EXPECT_TRUE(collected.empty());
    // Two hundredths of a unit closer crosses the limit of 1.5. The item has been inside the
    // runner's reach of 3 all along, so the distance is checked again at later steps and not only
    // on entering the trigger.
    item->SetPosition(at + Vec3(0, 0, 1.49f));
    Steps(1);
    EXPECT_EQ(collected, std::vector<std::string>{"Switch"});
    // It stays (a switch's exit removes nothing) and stays in reach: it still counted once.
    item->SetPosition(at + Vec3(0.5f, 0, 0));
    Steps(10);
    EXPECT_EQ(collected, std::vector<std::string>{"Switch"});
}

// A runtime per case, so that every case starts from the initial power and no coins.
TEST(RunnerEncountersKindsTest, EachKindChangesItsCounterAndNotifies) {
    testing_support::RegisterRunnerStageTypes();
    Journal journal;
    RecordingRunner::journal = &journal;
    struct Case {
        const char* kind;
        float point;
        float power;
        int coins;
        std::vector<std::string> notes;
    };
    // The power starts at 0.2 and is held between 0 and 1: 0.2 + 0.95 gives 1 and 0.2 - 0.5 gives
    // 0. Notes carry the item's own point and not the change applied. A zombie notifies like a
    // power-up but leaves the power at 0.2. Coins drop the fraction, 4.99 to 4, and a point beyond
    // the range of int stops at INT_MAX.
    for (const Case& c : {
             Case{"PowerUp", 0.1f, 0.3f, 0, {"OnPowerUp 0.1"}},
             Case{"PowerUp", 0.95f, 1.0f, 0, {"OnPowerUp 0.95"}},
             Case{"PowerDown", 0.15f, 0.05f, 0, {"OnPowerDown 0.15"}},
             Case{"PowerDown", 0.5f, 0.0f, 0, {"OnPowerDown 0.5"}},
             Case{"PowerUpZombie", 0.4f, 0.2f, 0, {"OnPowerUp 0.4"}},
             Case{"Coin", 4.99f, 0.2f, 4, {}},
             Case{"Coin", 2.9f, 0.2f, 2, {}},
             Case{"Coin", 3.0e9f, 0.2f, INT_MAX, {}},
             Case{"Switch", 7.0f, 0.2f, 0, {}},
         }) {
        SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(c.point));
        // Declared inside the loop, so power, coins and scene are rebuilt for each case. The
        // journal lives outside it and has to be cleared by hand.
        testing_support::TestContext caseContext;
        journal.Clear();
        const engine::StageLoadResult stage = engine::LoadStageFromText(
            RunnerStage("", Item("Item", c.kind, c.point)), "kinds.stage");
        ASSERT_TRUE(stage.ok()) << stage.Report();
        caseContext.Step(3, 0.02f);
        // One unit ahead is within the 1.5 at which an item counts, so the contact comes in the
        // next steps.
        GameObject::Find("Item")->transform()->SetPosition(
            GameObject::Find("Player")->transform()->position() + Vec3(0, 0, 1));
        caseContext.Step(2, 0.02f);
        EXPECT_NEAR(game::CharacterPowerManager::Instance()->CurrentPower(), c.power, 1e-6f);
        EXPECT_EQ(game::CoinManager::Instance()->CurrentCoin(), c.coins);
        EXPECT_EQ(journal.entries(), c.notes);
    }
    RecordingRunner::journal = nullptr;
}

TEST_F(RunnerEncountersTest, AColliderTaggedStageItemWithoutAnItemIsRecordedAndIgnored) {
    // The trigger reaches 3 units around z = 1, so the runner touches it from the start. With no
    // StageItem to read a kind or point from, the contact must leave power, journal and collected
    // list untouched.
    Load("", R"({"name": "Bare", "tag": "StageItem", "position": [0, 0, 1],
                 "components": [{"type": "SphereCollider", "isTrigger": true, "radius": 3}]})");
    Steps(5);
    EXPECT_FLOAT_EQ(Power(), game::CharacterPowerManager::InitialPower);
    EXPECT_TRUE(journal.entries().empty());
    EXPECT_TRUE(collected.empty());
}

TEST_F(RunnerEncountersTest, AZombieCallsBackThreeSecondsLaterWithItsBody) {
    RecordingRunner* runner =
        Load("", Item("Zombie", "PowerUpZombie", 0.3f, R"(,
            {"type": "CharacterController"},
            {"type": "FollowerCharacterController", "geometryCandidates": [
              {"object": "Zombie/A"}, {"object": "Zombie/B"}, {"object": "Zombie/C"}]})",
                      R"(, "children": [{"name": "A"}, {"name": "B"}, {"name": "C"}])"));
    ASSERT_NE(runner, nullptr);
    GameObject* zombie = GameObject::Find("Zombie");
    // The follower uses one of three candidate bodies. Its index is read now, while the zombie
    // exists, to be compared with the one in the later notification.
    const int body = zombie->GetComponent<game::FollowerCharacterController>()->GeometryIndex();
    ASSERT_GE(body, 0);
    zombie->transform()->SetPosition(runner->transform()->position() + Vec3(1, 0, 0));
    Steps(1);
    ASSERT_EQ(journal.entries(), std::vector<std::string>{"OnPowerUp 0.3"});
    const double collectedAt = engine::Time::timeAsDouble();
    // Ends when a second entry arrives, or after 4 s if none does; in that case the checks below
    // fail instead of the test hanging.
    while (journal.entries().size() == 1 && engine::Time::timeAsDouble() < collectedAt + 4.0) {
        Steps(1);
    }
    // The tolerance of 0.03 s allows for time advancing in steps of 0.02 s.
    EXPECT_NEAR(engine::Time::timeAsDouble() - collectedAt, 3.0, 0.03);
    EXPECT_EQ(journal.entries().back(), "OnStageItemDestroy Zombie " + std::to_string(body));
    // By now the zombie itself must be gone, and its removal must not have added a third entry.
    Steps(2);
    EXPECT_EQ(GameObject::Find("Zombie"), nullptr);
    EXPECT_EQ(journal.entries().size(), 2u);
}

}  // namespace
