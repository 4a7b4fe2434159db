/*
 * Puts stage items of several kinds in a bare scene and checks how they react to the player, what
 * Finish does to them, and how stage text describes them. The fixture's helpers build an item with
 * a trigger and visitors parked outside it; a test moves a visitor in, steps frames and reads the
 * animator flags, yaw or switch state. Finish tests hold Refs to see what has been destroyed, and
 * some measure delays on the engine clock. The last two tests use no fixture and feed JSON to the
 * linter and the loader.
 */
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/StageLinter.h"
#include "engine/scene/StageLoader.h"
#include "engine/tween/Ease.h"
#include "game/GameComponents.h"
#include "game/course/StageItem.h"
#include "game/course/SwitchBase.h"
#include "game/ragdoll/AnimationToRagdoll.h"
#include "game/zombie/FollowerCharacterController.h"
#include "support/CharacterAnimator.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using engine::GameObject;
using engine::Vec3;
using game::StageItem;
using ItemType = StageItem::ItemType;

namespace {

// Notes its object's local height after every frame's updates, tweens included.
class HeightRecorder : public engine::Component {
public:
    // Borrowed: set it before the next frame runs, and keep the vector alive for as long as the
    // component.
    std::vector<float>* heights = nullptr;
    void LateUpdate() override { heights->push_back(transform()->localPosition().y); }
};

class StageItemTest : public ::testing::Test {
protected:
    void SetUp() override { game::RegisterGameComponents(); }

    // An item at the origin facing +z, with an animator of the game's parameters and a trigger
    // of radius 2; its turning speed is exactly `angularSpeed` (the random part taken out).
    StageItem* AddItem(ItemType type, float angularSpeed = 90.0f, const char* name = "Item") {
        GameObject* object = GameObject::Create(name);
        object->SetTag("StageItem");
        object->AddComponent<engine::Animator>()->SetController(
            testing_support::MakeCharacterAnimatorController());
        // A visitor 1.5 away is inside this sphere and one 50 away is outside, which is how the
        // tests start a contact.
        auto* trigger = object->AddComponent<engine::SphereCollider>();
        trigger->SetIsTrigger(true);
        trigger->SetRadius(2.0f);
        auto* item = object->AddComponent<StageItem>();
        item->itemType = type;
        // Set after AddComponent because Awake, which runs inside that call, adds the random part;
        // this assignment overwrites the sum.
        item->angularSpeed = angularSpeed;
        return item;
    }
    // A character-controller body, tagged as asked, far away until moved.
    GameObject* AddVisitor(const char* tag) {
        GameObject* object = GameObject::Create(tag);
        object->SetTag(tag);
        // Well outside an item's trigger at the origin, so creating a visitor does not start a
        // reaction.
        object->transform()->SetPosition({50, 0, 0});
        object->AddComponent<engine::CharacterController>();
        return object;
    }
    // A ragdoll body of two bones under the item's object.
    static void AddRagdoll(StageItem* item) {
        GameObject* hips = GameObject::Create("Hips", item->transform());
        hips->transform()->SetLocalPosition({0, 1, 0});
        hips->AddComponent<engine::BoxCollider>()->SetSize({0.3f, 0.2f, 0.2f});
        auto* hipsBody = hips->AddComponent<engine::Rigidbody>();
        GameObject* thigh = GameObject::Create("Thigh", hips->transform());
        thigh->transform()->SetLocalPosition({0, -0.4f, 0});
        thigh->AddComponent<engine::CapsuleCollider>();
        thigh->AddComponent<engine::Rigidbody>();
        thigh->AddComponent<engine::CharacterJoint>()->SetConnectedBody(hipsBody);
        item->gameObject()->AddComponent<game::AnimationToRagdoll>()->pelvis = hipsBody;
    }
    static float Yaw(const StageItem* item) {
        const float yaw = item->transform()->eulerAngles().y;
        // Angles above 180 become negative, so a left turn of 90 that reads as 270 comes out as
        // -90 and tests can compare signed turns.
        return yaw > 180.0f ? yaw - 360.0f : yaw;
    }
    static bool Bool(StageItem* item, const char* name) { return item->Animator()->GetBool(name); }
    void Frames(int count) { context.Step(count); }

    testing_support::TestContext context;
};

TEST_F(StageItemTest, OnlyThePlayerSetsOffAReactionAndEachKindReactsItsOwnWay) {
    struct Case {
        ItemType type;
        bool waves;
        bool punches;
        bool turns;
        bool presses;
    };
    for (const Case& c : {Case{ItemType::PowerUp, true, false, true, false},
                          Case{ItemType::PowerUpZombie, false, false, true, false},
                          Case{ItemType::PowerDown, false, true, true, false},
                          Case{ItemType::Coin, false, false, false, false},
                          Case{ItemType::Switch, false, false, false, true}}) {
        SCOPED_TRACE(game::ToString(c.type));
        StageItem* item = AddItem(c.type);
        GameObject* button = GameObject::Create("Button", item->transform());
        // Added for every case, not just Switch, so a false in the presses column means that the
        // kind ignored a switch it could have pushed.
        auto* pushSwitch = item->gameObject()->AddComponent<game::SwitchBase>();
        pushSwitch->button = button->transform();
        pushSwitch->buttonPressHeight = 0.1f;
        GameObject* stranger = AddVisitor("Zombie");
        GameObject* player = AddVisitor("Player");
        Frames(1);

        // The stranger stands where the player will stand later, so position cannot explain the
        // difference in reaction.
        stranger->transform()->SetPosition({1.5f, 0, 0});
        Frames(10);
        EXPECT_FALSE(Bool(item, "isWaving"));
        EXPECT_FALSE(Bool(item, "isPunching_Left"));
        EXPECT_EQ(Yaw(item), 0.0f);
        EXPECT_EQ(pushSwitch->CurrentState(), game::SwitchBase::State::Standby);

        player->transform()->SetPosition({1.5f, 0, 0});
        Frames(10);
        EXPECT_EQ(Bool(item, "isWaving"), c.waves);
        EXPECT_EQ(Bool(item, "isPunching_Left"), c.punches);
        // Ten frames at 90 degrees a second allow about 15 degrees, well past the 1 degree that
        // counts as turning.
        EXPECT_EQ(Yaw(item) > 1.0f, c.turns) << Yaw(item);
        // Asks whether the switch has left Standby rather than whether it is Pressed, because the
        // button may still be sinking.
        EXPECT_EQ(pushSwitch->CurrentState() != game::SwitchBase::State::Standby, c.presses);
        // Removes this round's bodies, so the next item does not start with a player already in
        // its trigger.
        context.runtime().ActiveScene().Clear();
    }
}

TEST_F(StageItemTest, TurningIsBoundedByTheSpeedAndNeverPassesTheTarget) {
    struct Case {
        const char* name;
        float angularSpeed;
        float targetDegrees;  // where the target stands, clockwise from the item's forward
        float firstFrame;     // the yaw after one frame
        float settled;        // and a second later
    };
    for (const Case& c :
         {Case{"right", 90.0f, 90.0f, 1.5f, 90.0f}, Case{"left", 90.0f, -90.0f, -1.5f, -90.0f},
          Case{"close to the target", 600.0f, 5.0f, 5.0f, 5.0f},
          Case{"straight ahead", 90.0f, 0.0f, 0.0f, 0.0f},
          Case{"no speed", 0.0f, 60.0f, 0.0f, 0.0f},
          Case{"negative speed", -30.0f, 60.0f, 0.0f, 0.0f}}) {
        SCOPED_TRACE(c.name);
        StageItem* item = AddItem(ItemType::PowerUp, c.angularSpeed);
        GameObject* player = AddVisitor("Player");
        Frames(1);
        const float radians = glm::radians(c.targetDegrees);
        // Sine goes to x and cosine to z because yaw is measured from +z: 90 degrees puts the
        // player at (1.5, 0, 0), on the item's right.
        player->transform()->SetPosition(Vec3(std::sin(radians), 0.0f, std::cos(radians)) * 1.5f);
        Frames(1);  // the contact in the physics step, then one turn
        // One frame may turn angularSpeed / 60 degrees: 90 gives 1.5, while 600 would give 10 but
        // stops at the target's 5. A speed of -30 leaves the yaw at 0 instead of turning the item
        // away.
        EXPECT_NEAR(Yaw(item), c.firstFrame, 1e-3f);
        Frames(60);
        EXPECT_NEAR(Yaw(item), c.settled, 1e-2f);
        context.runtime().ActiveScene().Clear();
    }
}

TEST_F(StageItemTest, TurningStopsWhenTheTargetIsGone) {
    StageItem* item = AddItem(ItemType::PowerDown);
    GameObject* player = AddVisitor("Player");
    player->transform()->SetPosition({1.5f, 0, 0});
    // At most 7.5 of the 90 degrees are done by now, so the item is still turning when its target
    // disappears.
    Frames(5);
    engine::Destroy(player);
    Frames(1);
    const float yaw = Yaw(item);
    Frames(10);
    EXPECT_EQ(Yaw(item), yaw);
}

TEST_F(StageItemTest, CopiesTurnAtSpeedsWithinSixtyOfTheDesignersValue) {
    std::vector<float> speeds;
    for (int i = 0; i < 40; ++i) {
        GameObject* object = GameObject::Create("Item");
        auto* item = object->AddComponent<StageItem>();
        // Awake has run: the designer's value (0 here) already carries the random part.
        speeds.push_back(item->angularSpeed);
    }
    for (float speed : speeds) {
        EXPECT_GE(speed, -60.0f);
        EXPECT_LE(speed, 60.0f);
    }
    const auto [least, most] = std::minmax_element(speeds.begin(), speeds.end());
    // The bounds above would also hold if the random part were constant; this asks the 40 copies
    // to spread over more than a quarter of the 120 degree span.
    EXPECT_GT(*most - *least, 30.0f) << "copies differ";
}

TEST_F(StageItemTest, FinishPlaysTheExitOfEachKindAndCallsBackOnlyForAZombieLater) {
    struct Case {
        ItemType type;
        // A power-up takes its whole object away, a power-down loses just the StageItem component,
        // and a switch keeps both.
        bool objectStays;
        bool itemStays;
        const char* parameter;  // set at Finish, or null
    };
    for (const Case& c : {Case{ItemType::PowerUp, false, false, "isWaving"},
                          Case{ItemType::PowerDown, true, false, "isPunching_Left"},
                          Case{ItemType::Switch, true, true, nullptr}}) {
        SCOPED_TRACE(game::ToString(c.type));
        StageItem* item = AddItem(c.type);
        engine::Ref<GameObject> object(item->gameObject());
        engine::Ref<StageItem> alive(item);
        Frames(1);
        int calls = 0;
        item->Finish([&calls](StageItem*, int) { ++calls; });
        if (c.parameter) {
            // Checked before a frame is stepped, as the power-up's object is gone after the next
            // one.
            EXPECT_TRUE(item->Animator()->GetBool(c.parameter));
        }
        Frames(1);
        EXPECT_EQ(static_cast<bool>(object), c.objectStays);
        EXPECT_EQ(static_cast<bool>(alive), c.itemStays);
        // 200 frames are about 3.3 seconds, longer than the 3 seconds after which a zombie calls
        // back, so a delayed call would be caught too.
        Frames(200);
        EXPECT_EQ(calls, 0);
        context.runtime().ActiveScene().Clear();
    }
}

TEST_F(StageItemTest, AFinishedPowerDownGoesOnPunchingButReactsNoMore) {
    StageItem* item = AddItem(ItemType::PowerDown);
    // Fetched now because the item component through which it is reached is gone a frame after
    // Finish.
    auto* animator = item->Animator();
    GameObject* player = AddVisitor("Player");
    Frames(1);
    item->Finish(nullptr);
    Frames(1);
    GameObject* object = GameObject::Find("Item");
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetComponent<StageItem>(), nullptr);
    // The trigger stays, so the player can still enter it below; what is missing is the component
    // that would react.
    EXPECT_NE(object->GetComponent<engine::SphereCollider>(), nullptr);
    EXPECT_TRUE(animator->enabled());
    EXPECT_TRUE(animator->GetBool("isPunching_Left"));
    animator->SetBool("isPunching_Left", false);
    player->transform()->SetPosition({1.5f, 0, 0});
    Frames(10);
    EXPECT_FALSE(animator->GetBool("isPunching_Left"));
    EXPECT_EQ(object->transform()->eulerAngles().y, 0.0f);
}

TEST_F(StageItemTest, ACoinIgnoresThePlayerAndRisesThreeAboveItsHeightWithAnOutExpoEase) {
    GameObject* shelf = GameObject::Create("Shelf");
    shelf->transform()->SetPosition({0, 2, 0});
    StageItem* coin = AddItem(ItemType::Coin);
    // With false the coin takes its local coordinates as relative to the shelf; the next line then
    // puts it at world height 2.5.
    coin->transform()->SetParent(shelf->transform(), false);
    coin->transform()->SetLocalPosition({0, 0.5f, 0});
    engine::Ref<GameObject> object(coin->gameObject());
    GameObject* player = AddVisitor("Player");
    // 1.5 aside and 0.5 below the coin is a distance of about 1.58, inside the trigger's radius of
    // 2, so the coin is ignoring a real contact.
    player->transform()->SetPosition({1.5f, 2, 0});
    Frames(10);
    EXPECT_EQ(Yaw(coin), 0.0f);

    // The end is the world height then (2.5) plus 3, reached by the local coordinate.
    std::vector<float> heights;
    coin->gameObject()->AddComponent<HeightRecorder>()->heights = &heights;
    coin->Finish(nullptr);
    const double start = engine::Time::timeAsDouble();
    context.Simulate(0.25f);
    // Taken from the clock rather than assumed to be 0.5, so the expected height matches the time
    // really simulated; the rise lasts 0.5 s.
    const float progress = static_cast<float>((engine::Time::timeAsDouble() - start) / 0.5);
    // The local height goes from 0.5 to 5.5, a travel of 5. Halfway through, out-expo has covered
    // about 97 percent and stands near 5.34, where a linear rise would be at 3.
    EXPECT_NEAR(heights.back(), 0.5f + 5.0f * engine::EaseValue(engine::Ease::OutExpo, progress),
                0.05f);
    EXPECT_GT(heights.back(), 0.5f + 5.0f * 0.9f) << "out-expo, not linear";
    while (object && engine::Time::timeAsDouble() < start + 1.0) {
        Frames(1);
    }
    EXPECT_FALSE(object) << "gone once the rise ends";
    EXPECT_NEAR(engine::Time::timeAsDouble() - start, 0.5, 1.0 / 60.0 + 1e-6);
    // The recorder goes with the coin, so its last entry shows that the full height was reached
    // before the object was destroyed.
    EXPECT_FLOAT_EQ(heights.back(), 5.5f) << "its last frame ends the rise";
}

TEST_F(StageItemTest, AZombieCollapsesAtATenthAndCallsBackOnceAtThreeSecondsWithItsBody) {
    struct Case {
        const char* name;
        bool ragdoll;
        int geometryIndex;  // -1: no follower component
        bool callback;
    };
    for (const Case& c : {Case{"ragdoll and body 2", true, 2, true},
                          Case{"animator only, no follower", false, -1, true},
                          Case{"no callback", true, 1, false}}) {
        SCOPED_TRACE(c.name);
        StageItem* item = AddItem(ItemType::PowerUpZombie, 90.0f, "Zombie");
        // Away from the origin, so that the callback's text, which includes z, shows the item
        // still in place and readable when it is called.
        item->transform()->SetPosition({0, 0, 10});
        if (c.ragdoll) {
            AddRagdoll(item);
        }
        if (c.geometryIndex >= 0) {
            item->gameObject()->AddComponent<engine::CharacterController>();
            auto* follower = item->gameObject()->AddComponent<game::FollowerCharacterController>();
            for (const char* body : {"Body A", "Body B", "Body C"}) {
                follower->geometryCandidates.emplace_back(
                    GameObject::Create(body, item->transform()));
            }
            // Picks the body whose index the callback must hand back; without a follower the
            // expected number is 0.
            follower->SetGeometryIndex(c.geometryIndex);
        }
        GameObject* burst = GameObject::Create("Burst");
        burst->transform()->SetPosition({0, 1, 0});
        burst->AddComponent<engine::ParticleSystem>();
        item->finishParticle = burst;
        GameObject* player = AddVisitor("Player");
        player->transform()->SetPosition({1.5f, 0, 10});
        Frames(5);
        const float turned = Yaw(item);
        // Gives the later comparison its meaning: the yaw can only be seen to freeze if the item
        // was turning before Finish.
        ASSERT_GT(turned, 1.0f);

        engine::Ref<GameObject> zombie(item->gameObject());
        std::vector<std::string> calls;
        item->Finish(c.callback ? StageItem::DestroyCallback([&](StageItem* finished, int data) {
            calls.push_back(finished->gameObject()->name() + " " + std::to_string(data) + " at " +
                            std::to_string(finished->transform()->position().z));
        })
                                : StageItem::DestroyCallback());
        const double start = engine::Time::timeAsDouble();
        // Looked up before a frame is stepped, so Finish itself must make the copy. The source's
        // position is kept as a local one: (0, 1, 0) under an item at z 10.
        engine::Transform* copy = item->transform()->Find("Burst");
        ASSERT_NE(copy, nullptr) << "the burst is copied under the item";
        EXPECT_EQ(copy->localPosition(), Vec3(0, 1, 0));

        auto collapsed = [&] {
            // With a ragdoll the collapse shows in IsRagdoll; without one it shows in the
            // animator's isDead flag.
            return c.ragdoll ? item->GetComponent<game::AnimationToRagdoll>()->IsRagdoll()
                             : item->Animator()->GetBool("isDead");
        };
        while (!collapsed() && engine::Time::timeAsDouble() < start + 1.0) {
            Frames(1);
        }
        // Frames are 1/60 s apart, so the collapse may be seen up to one frame away from the
        // tenth; the tiny extra absorbs rounding.
        EXPECT_NEAR(engine::Time::timeAsDouble() - start, 0.1, 1.0 / 60.0 + 1e-6);
        EXPECT_EQ(Yaw(item), turned) << "no more turning once finished";
        // Stops at the first frame past 2.98 s, still short of 3. Two more frames add 0.033 s and
        // cross it, which pins the callback and the destruction to that moment.
        while (zombie && engine::Time::timeAsDouble() < start + 2.98) {
            Frames(1);
        }
        EXPECT_TRUE(calls.empty());
        ASSERT_TRUE(zombie);
        Frames(2);
        EXPECT_FALSE(zombie);
        if (c.callback) {
            const int expected = c.geometryIndex >= 0 ? c.geometryIndex : 0;
            EXPECT_EQ(calls, std::vector<std::string>{"Zombie " + std::to_string(expected) +
                                                      " at 10.000000"});
        }
        context.runtime().ActiveScene().Clear();
    }
}

TEST(StageItemLintTest, WarnsAboutItemsTheGameWouldSkip) {
    testing_support::TestContext context;
    game::RegisterGameComponents();
    struct Case {
        const char* name;
        // The table shows where the rules differ by kind: an untagged coin is reported but an
        // untagged switch with its SwitchBase is not, and a zombie may have an AnimationToRagdoll
        // in place of an Animator.
        const char* components;
        const char* tag;
        // Compared as a whole list, so an additional or reordered message fails just as an absent
        // one does.
        std::vector<std::string> warnings;
    };
    // Given to every case in the table to keep the collider warning out of them; the bare item at
    // the end omits it to get that warning.
    const std::string collider = R"({"type": "SphereCollider", "isTrigger": true})";
    for (const Case& c : {
             Case{"power-up with an animator",
                  R"({"type": "Animator"}, {"type": "StageItem", "itemType": "PowerUp"})",
                  "StageItem",
                  {}},
             Case{"power-down without an animator",
                  R"({"type": "StageItem", "itemType": "PowerDown"})",
                  "StageItem",
                  {"requires Animator on the same object (itemType PowerDown)"}},
             Case{"zombie on a ragdoll",
                  R"({"type": "AnimationToRagdoll"}, {"type": "StageItem",
                      "itemType": "PowerUpZombie"})",
                  "StageItem",
                  {}},
             Case{"bare zombie",
                  R"({"type": "StageItem", "itemType": "PowerUpZombie"})",
                  "StageItem",
                  {"requires Animator or AnimationToRagdoll on the same object (itemType "
                   "PowerUpZombie)"}},
             Case{"coin untagged",
                  R"({"type": "StageItem", "itemType": "Coin"})",
                  "Untagged",
                  {"expects its object tagged 'StageItem' (itemType Coin)"}},
             Case{"switch untagged with its switch",
                  R"({"type": "SwitchBase", "button": {"object": "Item"}},
                      {"type": "StageItem", "itemType": "Switch"})",
                  "Untagged",
                  {}},
             Case{"switch without a switch",
                  R"({"type": "StageItem", "itemType": "Switch"})",
                  "StageItem",
                  {"requires SwitchBase on the same object (itemType Switch)"}},
         }) {
        SCOPED_TRACE(c.name);
        // Splices the case's tag and components into a one-object stage; components is a run of
        // JSON objects without brackets of its own.
        const engine::LintReport report = engine::LintStageText(
            std::string(R"({"objects": [{"name": "Item", "tag": ")") + c.tag +
                R"(", "components": [)" + collider + ", " + c.components + "]}]}",
            "items.stage");
        std::vector<std::string> warnings;
        for (const engine::Diagnostic& diagnostic : report.diagnostics) {
            warnings.push_back(diagnostic.message);
        }
        EXPECT_EQ(warnings, c.warnings) << report.Format();
    }
    const engine::LintReport bare = engine::LintStageText(
        R"({"objects": [{"name": "Item", "tag": "StageItem",
            "components": [{"type": "StageItem", "itemType": "Coin"}]}]})",
        "items.stage");
    ASSERT_EQ(bare.diagnostics.size(), 1u) << bare.Format();
    EXPECT_EQ(bare.diagnostics[0].message, "requires Collider on the same object");
}

TEST(StageItemLoadTest, StageFilesSetEveryDesignerField) {
    testing_support::TestContext context;
    game::RegisterGameComponents();
    const engine::StageLoadResult stage = engine::LoadStageFromText(R"({
        "templates": [{"name": "Burst", "components": [{"type": "ParticleSystem"}]}],
        "objects": [{"name": "Item", "tag": "StageItem", "components": [
          {"type": "SphereCollider", "isTrigger": true}, {"type": "SwitchBase"},
          {"type": "StageItem", "itemType": "Switch", "point": 2.5, "angularSpeed": 1000,
           "finishParticle": {"template": "Burst"}}]}]})",
                                                                    "item.stage");
    ASSERT_TRUE(stage.ok()) << stage.Report();
    const auto* item = stage.roots[0]->GetComponent<StageItem>();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->itemType, ItemType::Switch);
    EXPECT_FLOAT_EQ(item->point, 2.5f);
    // Awake has added its random part during loading, so 1000 may end up as much as 60 lower or
    // higher.
    EXPECT_GE(item->angularSpeed, 940.0f);
    EXPECT_LE(item->angularSpeed, 1060.0f);
    // The field refers to the template itself, not to an instance made from it.
    EXPECT_EQ(item->finishParticle.get(), stage.FindTemplate("Burst"));
}

}  // namespace
