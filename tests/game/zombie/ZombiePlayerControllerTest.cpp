/*
 * Runs the zombie player on a generated road and on the shipped stage, checking its walk under
 * mouse input, its attack range and swing, the rise of struck zombies as followers, the walk to
 * the boss, defeat and the loss of followers with power. The fixture loads a stage, keeps pointers
 * to the player's components and advances time. Where an object must touch the player, tests
 * usually load it out of reach, move it close and step before reading results. ZombieScene gives
 * table cases a fixture per row. The mouse button and the EventManager's listeners are shared
 * state that outlives a step.
 */
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/StageLoader.h"
#include "game/GameComponents.h"
#include "game/core/CharacterPowerManager.h"
#include "game/core/EventManager.h"
#include "game/core/EventNames.h"
#include "game/course/StageItem.h"
#include "game/zombie/FollowerCharacterController.h"
#include "game/zombie/Weapon.h"
#include "game/zombie/ZombieFollowerGenerator.h"
#include "game/zombie/ZombiePlayerController.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

using engine::GameObject;
using engine::InputDevice;
using engine::Vec3;
using game::FollowerCharacterController;
using game::StageItem;
using game::ZombieFollowerGenerator;
using game::ZombiePlayerController;
using State = game::RunCharacterAnimationController::State;

namespace {

// A road 12 wide from z = -10 to 90 and the zombie player at the origin (speed 4, an attack
// range of radius 2 about a point 1 ahead, a bat "Player/Bat" with a trigger, a left hand, a
// sound of one second, the crowd with the zombie follower template), then `objects`.
std::string ZombieStage(std::string_view objects, std::string_view weapon = R"(
       "weapon": {"object": "Player/Bat"},)") {
    // The text goes through fmt, so each literal brace is doubled and weapon, more and objects are
    // filled in. The weapon text brings its own trailing comma, and an empty one drops the field;
    // more adds a comma when extra objects follow. The road's box is 1 high and centred at y =
    // -0.5, so its surface is at y = 0. The player's trigger capsule is as high as it is wide
    // (height 4, radius 2), which makes the attack range a sphere.
    return fmt::format(R"({{
  "include": ["templates/zombies.stage.json"],
  "settings": {{"gravity": [0, -9.81, 0], "fixedStep": 0.02,
                "layers": {{"8": "Road", "9": "Character"}},
                "screenWidth": 1080, "screenHeight": 1920}},
  "assets": [
    {{"type": "AnimatorController", "name": "Player Controller", "defaultState": "Idle",
     "parameters": [{{"name": "isWalking", "type": "Bool"}}, {{"name": "isRunning", "type": "Bool"}},
       {{"name": "isDead", "type": "Bool"}}, {{"name": "isDull", "type": "Bool"}},
       {{"name": "isSwinging", "type": "Bool"}}, {{"name": "isKicking", "type": "Bool"}},
       {{"name": "WalkMultiplier", "type": "Float", "default": 1}},
       {{"name": "RunMultiplier", "type": "Float", "default": 1}}],
     "states": [{{"name": "Idle"}}]}},
    {{"type": "sound", "name": "Thud",
     "recipe": {{"length": 1.0, "notes": [{{"wave": "noise", "duration": 0.5}}]}}}}],
  "objects": [
    {{"name": "Road", "children": [{{"name": "Surface", "layer": "Road", "position": [0, -0.5, 40],
      "components": [{{"type": "BoxCollider", "size": [12, 1, 100]}}]}}]}},
    {{"name": "Player", "tag": "Player", "layer": "Character",
     "components": [
       {{"type": "CharacterController", "radius": 0.3, "height": 1.8, "center": [0, 0.9, 0],
        "stepOffset": 0.35}},
       {{"type": "CapsuleCollider", "isTrigger": true, "center": [0, 0.9, 1], "radius": 2,
        "height": 4}},
       {{"type": "Animator", "controller": {{"asset": "Player Controller"}}}},
       {{"type": "ZombieFollowerGenerator",
        "followerTemplates": [{{"template": "ZombieFollower", "type": "FollowerCharacterController"}}]}},
       {{"type": "ZombiePlayerController", "speed": 4,{weapon}
        "defeatZombieSE": {{"component": "Player/Sound", "type": "AudioSource"}},
        "deadTransform": {{"object": "Player/Dead Spot"}},
        "leftHand": {{"object": "Player/Left Hand"}}}}],
     "children": [
       {{"name": "Bat", "position": [0.3, 1, 0.5],
        "components": [{{"type": "BoxCollider", "isTrigger": true, "size": [0.2, 0.2, 1]}},
                       {{"type": "Weapon", "power": [0, 0, 5]}}]}},
       {{"name": "Left Hand", "position": [-0.5, 1, 0]}},
       {{"name": "Dead Spot", "position": [0, 0, 0.5]}},
       {{"name": "Sound", "components": [{{"type": "AudioSource", "clip": {{"asset": "Thud"}},
                                          "playOnAwake": false}}]}}]}}{more}{objects}
  ]
}})",
                       fmt::arg("weapon", weapon), fmt::arg("more", objects.empty() ? "" : ",\n"),
                       fmt::arg("objects", objects));
}

// A part of the player, by its path below it.
GameObject* Part(const char* path) {
    return GameObject::Find("Player")->transform()->Find(path)->gameObject();
}

// A standing zombie of the horde named `name` at (x, 0, z).
std::string Zombie(const char* name, float x, float z) {
    // The template comes from the included stage file. The half turn faces the zombie against the
    // runner's direction, which is +z.
    return fmt::format(R"({{"template": "ZombieHordeItem", "name": "{}", "position": [{}, 0, {}],
       "rotation": [0, 180, 0]}})",
                       name, x, z);
}

class ZombiePlayerTest : public ::testing::Test {
protected:
    // The button state is shared by the whole process, so a test that ends with the finger down,
    // by design or by a failed assertion, must not pass it on to the next.
    void TearDown() override { InputDevice::ReleaseMouseButton(0); }

    // Returns null when the stage has no player with the controller, which tests catch with
    // ASSERT_NE before they use the fixture's pointers. The three steps run the first updates, so
    // a test starts from a settled player. Objects within reach would already act on the player
    // during these steps, so zombies are loaded at z = 30 or beyond.
    ZombiePlayerController* Load(std::string_view objects, std::string_view weapon = R"(
       "weapon": {"object": "Player/Bat"},)") {
        game::RegisterGameComponents();
        const engine::StageLoadResult result =
            engine::LoadStageFromText(ZombieStage(objects, weapon), "zombie.stage.json");
        EXPECT_TRUE(result.ok()) << result.Report();
        GameObject* object = GameObject::Find("Player");
        player = object ? object->GetComponent<ZombiePlayerController>() : nullptr;
        if (player) {
            crowd = object->GetComponent<ZombieFollowerGenerator>();
            controller = object->GetComponent<engine::CharacterController>();
            animator = object->GetComponent<engine::Animator>();
        }
        Steps(3);
        return player;
    }
    // Each step is as long as the stage's fixedStep, so 50 steps are one second of physics.
    void Steps(int count) { context.Step(count, 0.02f); }
    float Z() const { return player->transform()->position().z; }
    // Presses at x = 540, the middle of the 1080 wide screen. The button stays down over the
    // following steps until a test or TearDown releases it.
    void Hold() {
        InputDevice::MoveMouse({540, 300});
        InputDevice::PressMouseButton(0);
    }

    testing_support::TestContext context;
    ZombiePlayerController* player = nullptr;
    ZombieFollowerGenerator* crowd = nullptr;
    engine::CharacterController* controller = nullptr;
    engine::Animator* animator = nullptr;
};

TEST_F(ZombiePlayerTest, RunsOnlyWhileAFingerIsDownUntilTheFinish) {
    ASSERT_NE(Load(R"({"name": "Finish", "tag": "FinishPoint", "position": [0, 1, 12],
        "components": [{"type": "BoxCollider", "isTrigger": true, "size": [12, 2, 1]}]})"),
              nullptr);
    Steps(50);
    EXPECT_NEAR(Z(), 0.0f, 0.01f);
    EXPECT_EQ(player->CurrentState(), State::Idling);

    Hold();
    Steps(50);
    EXPECT_TRUE(player->autoWalking);
    EXPECT_NEAR(Z(), 4.0f, 0.3f);
    InputDevice::ReleaseMouseButton(0);
    // Two steps let the release take effect before the resting place is noted.
    Steps(2);
    const float stopped = Z();
    Steps(50);
    EXPECT_FALSE(player->autoWalking);
    EXPECT_NEAR(Z(), stopped, 0.01f);

    // Past the finish line the runner walks on without the finger.
    Hold();
    // Three seconds at speed 4 take the runner from about 4 to about 16, well past the finish box,
    // which ends at z = 12.5.
    Steps(150);
    ASSERT_GT(Z(), 13.0f);
    InputDevice::ReleaseMouseButton(0);
    const float released = Z();
    Steps(50);
    EXPECT_TRUE(player->autoWalking);
    EXPECT_GT(Z(), released + 3.5f);
    EXPECT_EQ(player->CurrentState(), State::Running);
}

TEST_F(ZombiePlayerTest, TheWeaponIsDisabledAtStartUp) {
    ASSERT_NE(Load(""), nullptr);
    auto* weapon = Part("Bat")->GetComponent<game::Weapon>();
    EXPECT_TRUE(weapon->Disabled());
    EXPECT_FALSE(weapon->GetComponent<engine::Collider>()->enabled());
    EXPECT_FALSE(player->IsAttacking());
}

TEST_F(ZombiePlayerTest, WithoutAWeaponTheSwingStillComesAndGoes) {
    // The empty weapon text leaves the controller's field out, though the Bat object is still in
    // the stage. The swing must therefore follow from zombies in range, not from having a weapon.
    ASSERT_NE(Load(Zombie("Zombie", 1.8f, 30.0f), ""), nullptr);
    GameObject* zombie = GameObject::Find("Zombie");
    zombie->transform()->SetPosition({1.8f, 0, 1.5f});
    Steps(2);
    EXPECT_TRUE(player->IsAttacking());
    zombie->transform()->SetPosition({1.8f, 0, 30});
    Steps(2);
    EXPECT_FALSE(player->IsAttacking());
}

TEST_F(ZombiePlayerTest, TheSwingLastsWhileAnyZombieIsInRange) {
    ASSERT_NE(Load(Zombie("A", 1.8f, 30.0f) + ",\n" + Zombie("B", -1.8f, 40.0f)), nullptr);
    auto* weapon = Part("Bat")->GetComponent<game::Weapon>();
    engine::Transform* a = GameObject::Find("A")->transform();
    engine::Transform* b = GameObject::Find("B")->transform();
    // 1.87 from the range's centre, out of pick-up reach (2.3 from the runner).
    a->SetPosition({1.8f, 0, 1.5f});
    Steps(2);
    ASSERT_TRUE(player->IsAttacking());
    EXPECT_TRUE(animator->GetBool("isSwinging"));
    EXPECT_FALSE(weapon->Disabled());
    // The step offset drops to 0 for the swing and must come back as 0.35, the value from the
    // stage, when the swing ends.
    EXPECT_FLOAT_EQ(controller->stepOffset, 0.0f);
    ASSERT_EQ(player->ZombiesInAttackRange().size(), 1u);

    // A second zombie joins the running swing.
    b->SetPosition({-1.8f, 0, 1.5f});
    Steps(2);
    ASSERT_EQ(player->ZombiesInAttackRange().size(), 2u);
    EXPECT_EQ(player->ZombiesInAttackRange()[1].get(), b->GetComponent<StageItem>());

    // The first leaves: the second keeps the swing going; once it is gone the swing ends.
    a->SetPosition({1.8f, 0, 30});
    Steps(2);
    EXPECT_TRUE(player->IsAttacking());
    ASSERT_EQ(player->ZombiesInAttackRange().size(), 1u);
    // Destroyed, not moved away: the list must let go of a zombie that vanishes inside the range,
    // or the swing would go on without a target.
    engine::Destroy(b->gameObject());
    Steps(2);
    EXPECT_FALSE(player->IsAttacking());
    EXPECT_FALSE(animator->GetBool("isSwinging"));
    EXPECT_TRUE(weapon->Disabled());
    EXPECT_FLOAT_EQ(controller->stepOffset, 0.35f);
    EXPECT_TRUE(player->ZombiesInAttackRange().empty());
}

TEST_F(ZombiePlayerTest, AStruckZombieRisesAsAFollowerWithItsBody) {
    ASSERT_NE(Load(Zombie("Zombie", 0.0f, 30.0f)), nullptr);
    GameObject* zombie = GameObject::Find("Zombie");
    const int body = zombie->GetComponent<FollowerCharacterController>()->GeometryIndex();
    // A body has been chosen. With a negative index on both sides, the comparison with the
    // follower further down would prove nothing.
    ASSERT_GE(body, 0);
    auto* sound = Part("Sound")->GetComponent<engine::AudioSource>();
    zombie->transform()->SetPosition({0, 0, 1.2f});
    Steps(1);
    const Vec3 at = zombie->transform()->position();
    // Reached: the hit sounds and the swing begins; the zombie is listed in the range.
    EXPECT_TRUE(sound->isPlaying());
    EXPECT_TRUE(player->IsAttacking());
    EXPECT_EQ(player->ZombiesInAttackRange().size(), 1u);
    const double struckAt = engine::Time::timeAsDouble();
    // At most 200 steps, or 4 s, so a zombie that does not rise ends in the failed assertion below
    // and not in an endless loop.
    for (int i = 0; i < 200 && crowd->CurrentNumberOfFollowers() == 0; ++i) {
        Steps(1);
    }
    ASSERT_EQ(crowd->CurrentNumberOfFollowers(), 1);
    EXPECT_NEAR(engine::Time::timeAsDouble() - struckAt, 3.0, 0.021);
    FollowerCharacterController* follower = crowd->LastFollower();
    EXPECT_FLOAT_EQ(follower->BoostSpeed(), 1.1f);
    EXPECT_EQ(follower->GeometryIndex(), body);
    EXPECT_FLOAT_EQ(follower->speed, 4.0f);
    EXPECT_LT(glm::distance(follower->transform()->position(), at), 1e-4f);
    EXPECT_TRUE(player->ZombiesInAttackRange().empty());
    // The zombie's removal and the trimming of the follower's head pieces are read after two more
    // steps.
    Steps(2);
    // The follower kept the head piece with that index, as the zombie did.
    engine::Transform* pieces = follower->transform()->Find("Pelvis/Spine/Head/Accessories");
    ASSERT_NE(pieces, nullptr);
    EXPECT_EQ(pieces->childCount(), 1);
    EXPECT_FALSE(GameObject::Find("Zombie"));
}

TEST_F(ZombiePlayerTest, AZombieStruckTwiceRisesOnce) {
    ASSERT_NE(Load(Zombie("Zombie", 0.0f, 30.0f)), nullptr);
    engine::Transform* zombie = GameObject::Find("Zombie")->transform();
    zombie->SetPosition({0, 0, 1.2f});
    Steps(5);
    // Away and back into reach while it lies there.
    zombie->SetPosition({0, 0, 20});
    Steps(5);
    // Back after 0.2 s. If this contact counted as a second hit, its follower would rise 3 s
    // later, still within the 4 s simulated here.
    zombie->SetPosition({0, 0, 1.0f});
    context.Simulate(4.0f);
    EXPECT_EQ(crowd->CurrentNumberOfFollowers(), 1);
}

// Past the finish the stage's manager sends the runner to the boss: two waypoints, the approach
// point 1.5 before the attack point.
TEST_F(ZombiePlayerTest, PastTheFinishItWalksToTheBossKicksOnceAndStops) {
    ASSERT_NE(Load(R"({"name": "Finish", "tag": "FinishPoint", "position": [0, 1, 4],
        "components": [{"type": "BoxCollider", "isTrigger": true, "size": [12, 2, 1]}]})"),
              nullptr);
    std::vector<std::string> events;
    int hits = 0;
    double hitAt = 0.0;
    // The waypoints are handed over from inside the OnFinished event, at the player's own height
    // so that they lie level with it.
    const auto onFinished = engine::Listener<>::FromFunction([this] {
        const float y = player->transform()->position().y;
        player->SetDestinations({{0, y, 8}, {0, y, 9.5f}});
    });
    const auto onHit = engine::Listener<>::FromFunction([&] {
        ++hits;
        hitAt = engine::Time::timeAsDouble();
    });
    auto* bus = game::EventManager::Instance();
    bus->StartListening(game::EventNames::OnFinished, onFinished);
    bus->StartListening(game::EventNames::OnHitBossZombie, onHit);
    auto* weapon = Part("Bat")->GetComponent<game::Weapon>();
    engine::Transform* leftHand = Part("Left Hand")->transform();

    Hold();
    double kickAt = 0.0;
    // The state None marks the start of the kick. The loop is limited to 300 steps, or 6 s, while
    // the way to z = 8 takes about 2 s at speed 4.
    for (int i = 0; i < 300 && kickAt == 0.0; ++i) {
        Steps(1);
        if (player->CurrentState() == State::None) {
            kickAt = engine::Time::timeAsDouble();
        }
    }
    InputDevice::ReleaseMouseButton(0);
    ASSERT_GT(kickAt, 0.0);
    EXPECT_TRUE(weapon->Disabled());
    EXPECT_FLOAT_EQ(player->speed, 2.0f);
    EXPECT_TRUE(animator->GetBool("isKicking"));
    // A waypoint counts as reached from a short distance: the kick starts near 7.7 for the point
    // at 8, and the runner later stops near 9.3 for the one at 9.5.
    EXPECT_NEAR(Z(), 7.7f, 0.3f);
    context.Simulate(0.12f);
    EXPECT_FALSE(animator->GetBool("isKicking"));
    // By now the bat hangs from the left hand, so the path Bat below the player no longer leads to
    // it; the weapon was looked up before the kick.
    EXPECT_EQ(weapon->transform()->parent(), leftHand);
    EXPECT_NEAR(weapon->transform()->localPosition().z, 0.049f, 1e-4f);
    context.Simulate(2.0f);
    EXPECT_EQ(hits, 1);
    EXPECT_NEAR(hitAt - kickAt, 0.72, 0.03);
    // At the attack point it stops, halved only once, and stays.
    EXPECT_FALSE(player->autoWalking);
    EXPECT_FLOAT_EQ(player->speed, 2.0f);
    EXPECT_NEAR(Z(), 9.3f, 0.3f);
    const float stopped = Z();
    Steps(50);
    EXPECT_NEAR(Z(), stopped, 0.01f);
    // The listeners capture this test's locals, so they must leave the shared bus before it
    // returns. StopListening gets the same listener objects that were registered.
    bus->StopListening(game::EventNames::OnFinished, onFinished);
    bus->StopListening(game::EventNames::OnHitBossZombie, onHit);
}

TEST_F(ZombiePlayerTest, AFingerHeldThroughTheKickDoesNotSendTheRunnerPastTheBoss) {
    ASSERT_NE(Load(R"({"name": "Finish", "tag": "FinishPoint", "position": [0, 1, 4],
        "components": [{"type": "BoxCollider", "isTrigger": true, "size": [12, 2, 1]}]})"),
              nullptr);
    const auto onFinished = engine::Listener<>::FromFunction([this] {
        const float y = player->transform()->position().y;
        player->SetDestinations({{0, y, 8}, {0, y, 9.5f}});
    });
    auto* bus = game::EventManager::Instance();
    bus->StartListening(game::EventNames::OnFinished, onFinished);

    Hold();
    // The runner needs about 3 s to the attack point: 2 s to z = 8 at speed 4, then 1.5 units at
    // 2. For the rest of the 6 s the held finger must not move it.
    context.Simulate(6.0f);
    EXPECT_FALSE(player->autoWalking) << "held all the way to the attack point";
    EXPECT_NEAR(Z(), 9.3f, 0.3f);
    // Lifting the finger and pressing again changes nothing either.
    InputDevice::ReleaseMouseButton(0);
    Steps(2);
    Hold();
    const float stopped = Z();
    // Two seconds with the finger down again, in which a walk at speed 2 would show as 4 units.
    Steps(100);
    EXPECT_FALSE(player->autoWalking);
    EXPECT_NEAR(Z(), stopped, 0.01f);
    bus->StopListening(game::EventNames::OnFinished, onFinished);
}

TEST_F(ZombiePlayerTest, DefeatIsAnnouncedWithThePlayerAndEndsTheAttackRange) {
    ASSERT_NE(Load(Zombie("Zombie", 1.8f, 30.0f)), nullptr);
    std::vector<engine::Object*> payloads;
    const auto onDefeated = engine::Listener<engine::Object*>::FromFunction(
        [&](engine::Object* payload) { payloads.push_back(payload); });
    auto* bus = game::EventManager::Instance();
    bus->StartListening<engine::Object*>(game::EventNames::OnPlayerDefeated, onDefeated);
    player->Defeated();
    // A second call is not swallowed: each one sends the event, with the controller itself as the
    // payload.
    player->Defeated();
    EXPECT_EQ(payloads, (std::vector<engine::Object*>{player, player}));
    EXPECT_EQ(player->CurrentState(), State::Dead);
    // One step for the attack capsule to go before the zombie is placed where the swing tests
    // start a swing.
    Steps(1);
    // No capsule left: a zombie coming close starts no swing.
    GameObject::Find("Zombie")->transform()->SetPosition({1.8f, 0, 1.5f});
    Steps(3);
    EXPECT_FALSE(player->IsAttacking());
    bus->StopListening<engine::Object*>(game::EventNames::OnPlayerDefeated, onDefeated);
}

TEST_F(ZombiePlayerTest, TheRunnerShovesZombieBodiesAsideAtOneAndAHalfItsSpeed) {
    // A plain rigid body with the Zombie tag and no stage item or follower component, so it takes
    // no part in the attack and the contact with the runner has to drive it.
    ASSERT_NE(Load(R"({"name": "Body", "tag": "Zombie", "position": [0, 0.5, 1.5],
        "components": [{"type": "BoxCollider", "size": [0.6, 1, 0.4]},
                       {"type": "Rigidbody", "mass": 10}]})"),
              nullptr);
    auto* body = GameObject::Find("Body")->GetComponent<engine::Rigidbody>();
    Hold();
    // The peak over 40 steps (0.8 s) is compared, as the push may come in any of them. Its lower
    // bound of 4.5 lies above the runner's own 4, so a body merely carried along at running speed
    // would fail.
    float fastest = 0.0f;
    for (int i = 0; i < 40; ++i) {
        Steps(1);
        fastest = std::max(fastest, body->velocity().z);
    }
    // Thrown ahead along the ground at about 6 (4 × 1.5); friction slows it afterwards.
    EXPECT_GT(fastest, 4.5f);
    EXPECT_LT(fastest, 6.5f);
    EXPECT_GT(body->transform()->position().z, 3.0f);
}

// The shipped zombie run: holding the finger, the runner cuts through the horde and gathers a
// crowd that keeps its slots behind it; letting go stops it.
TEST_F(ZombiePlayerTest, TheShippedZombieRunGathersACrowd) {
    // This test loads a stage file instead of calling Load, so it registers the components itself
    // and sets just player and crowd; controller and animator stay null. The path starts from this
    // source file's folder, so the content folder must keep its place relative to it.
    game::RegisterGameComponents();
    const engine::StageLoadResult result =
        engine::LoadStage(std::filesystem::path(__FILE__).parent_path() /
                          "../../../content/stages/zombie-run.stage.json");
    ASSERT_TRUE(result.ok()) << result.Report();
    GameObject* object = GameObject::Find("Player");
    player = object->GetComponent<ZombiePlayerController>();
    crowd = object->GetComponent<ZombieFollowerGenerator>();
    Hold();
    context.Simulate(14.0f);
    EXPECT_GT(Z(), 55.0f);
    ASSERT_GE(crowd->CurrentNumberOfFollowers(), 4);
    InputDevice::ReleaseMouseButton(0);
    // Time for the followers to close up, and for zombies struck shortly before to rise, which
    // takes 3 s.
    context.Simulate(4.0f);
    const float stopped = Z();
    context.Simulate(1.0f);
    EXPECT_NEAR(Z(), stopped, 0.01f);
    // The oldest have caught up with their slots; none is lost.
    for (int i = 0; i < 2; ++i) {
        FollowerCharacterController* follower = crowd->Follower(i);
        ASSERT_NE(follower, nullptr);
        const Vec3 slot = player->transform()->TransformPoint(follower->followTargetOffset);
        EXPECT_LT(glm::distance(follower->transform()->position(), slot), 0.5f) << i;
    }
}

// One stage in a runtime of its own, for table cases.
class ZombieScene : public ZombiePlayerTest {
public:
    using ZombiePlayerTest::crowd;
    using ZombiePlayerTest::Load;
    using ZombiePlayerTest::player;
    using ZombiePlayerTest::Steps;

private:
    // GoogleTest declares TestBody pure virtual, so it needs a definition before the class can be
    // built by hand. As the framework does not run these objects, TearDown is not called either;
    // the tests that use them never press the button.
    void TestBody() override {}
};

TEST(ZombiePlayerPowerTest, LosingPowerCostsAFollowerPerTwoHundredths) {
    struct Case {
        int followers;
        float loss;
        int left;
    };
    // One follower goes for each full 0.02 lost: 0.1 costs 5, 0.01 costs none and 0.03 costs 1. A
    // loss of 0.5 would cost 25 and simply empties a crowd of 3.
    for (const Case& c :
         {Case{10, 0.1f, 5}, Case{10, 0.01f, 10}, Case{10, 0.03f, 9}, Case{3, 0.5f, 0}}) {
        SCOPED_TRACE(testing::Message() << c.followers << " less " << c.loss);
        ZombieScene scene;
        ASSERT_NE(
            scene.Load(fmt::format(R"({{"name": "Gloom", "tag": "StageItem", "position": [0, 0, 30],
            "components": [{{"type": "SphereCollider", "isTrigger": true, "radius": 2}},
                           {{"type": "StageItem", "itemType": "PowerDown", "point": {}}}]}})",
                                   c.loss)),
            nullptr);
        // Gives the player power to lose, more than the largest loss in the table.
        game::CharacterPowerManager::Instance()->AddPower(1.0f);
        for (int i = 0; i < c.followers; ++i) {
            scene.crowd->CreateFollower({0, 0, -3.0f - static_cast<float>(i)}, 0.0f);
        }
        // The item's trigger has a radius of 2, so here it overlaps the player. It was loaded at z
        // = 30 so that the power and the crowd are in place before the contact.
        GameObject::Find("Gloom")->transform()->SetPosition({0, 0, 0.5f});
        scene.Steps(2);
        EXPECT_EQ(scene.crowd->CurrentNumberOfFollowers(), c.left);
    }
}

// A zombie reached with the bat held through its pelvis: the swing turns the weapon on, and once
// the zombie has collapsed (0.1 s after it was reached) every step's blow drives its body along
// the weapon's power, which a weapon without power does not.
TEST(ZombiePlayerSwingTest, TheSwingDrivesACollapsedZombieInRangeAlongThePower) {
    struct Case {
        Vec3 power;
        bool driven;
    };
    for (const Case& c : {Case{{0, 0, 5}, true}, Case{{0, 0, 0}, false}}) {
        SCOPED_TRACE(c.power.z);
        ZombieScene scene;
        ASSERT_NE(scene.Load(Zombie("Zombie", 1.0f, 30.0f)), nullptr);
        GameObject* bat = Part("Bat");
        bat->GetComponent<game::Weapon>()->power = c.power;
        // Bat and zombie are put at the same x and z, so their contact does not depend on an
        // animation moving the bat.
        bat->transform()->SetPosition({1.0f, 1.0f, 0.8f});
        GameObject* zombie = GameObject::Find("Zombie");
        zombie->transform()->SetPosition({1.0f, 0, 0.8f});
        engine::Transform* pelvis = zombie->transform()->Find("Pelvis");
        // One step to reach the zombie; the pelvis is then measured before the collapse, which
        // comes 0.1 s after the contact.
        scene.Steps(1);
        ASSERT_TRUE(scene.player->IsAttacking());
        const float before = pelvis->position().z;
        scene.Steps(50);
        EXPECT_TRUE(scene.player->IsAttacking());
        // Along z in a second; a body merely falling down stays about where it stood.
        const float travel = pelvis->position().z - before;
        if (c.driven) {
            EXPECT_GT(travel, 1.0f);
        } else {
            EXPECT_LT(std::abs(travel), 0.3f);
        }
    }
}

// The shipped zombie run: the first two zombies stand on the runner's line, and its bat knocks
// them about as they fall, which a bat without power does not.
TEST(ZombiePlayerSwingTest, TheShippedZombieRunsBatStrikesTheFirstZombies) {
    // Returns both pelvis positions for each step, the first zombie's at even places and the
    // second's at odd ones. The scale of the bat's power is the one input that differs between the
    // runs.
    const auto pelvisPath = [](float powerScale) {
        // The loop below ends by the clock, so both runs need a runtime that starts afresh.
        testing_support::TestContext context;
        // Both runs draw the same bodies and heads, so that only the power tells them apart.
        engine::Random::InitState(1);
        game::RegisterGameComponents();
        const engine::StageLoadResult result =
            engine::LoadStage(std::filesystem::path(__FILE__).parent_path() /
                              "../../../content/stages/zombie-run.stage.json");
        EXPECT_TRUE(result.ok()) << result.Report();
        std::vector<Vec3> path;
        // The lambda returns a value, so a fatal assertion cannot be used here; an empty path
        // fails the comparison at the end instead.
        if (!result.ok()) {
            return path;
        }
        auto* weapon =
            Part("Pelvis/Spine/RightUpperArm/RightLowerArm/Bat")->GetComponent<game::Weapon>();
        weapon->power *= powerScale;
        InputDevice::MoveMouse({540, 300});
        InputDevice::PressMouseButton(0);
        // Reached at about 2.3 s, the zombies are gone 3 s later.
        const engine::Ref<engine::Transform> first(
            GameObject::Find("Zombie 1")->transform()->Find("Pelvis"));
        const engine::Ref<engine::Transform> second(
            GameObject::Find("Zombie 2")->transform()->Find("Pelvis"));
        // A Ref turns false once its object is destroyed, so sampling ends when either body goes,
        // or at 5 s if neither has.
        while (engine::Time::time() < 5.0f && first && second) {
            context.Step(1);
            path.push_back(first->position());
            path.push_back(second->position());
        }
        // Released so that the second run begins with the finger up like the first.
        InputDevice::ReleaseMouseButton(0);
        return path;
    };
    const std::vector<Vec3> struck = pelvisPath(1.0f);
    const std::vector<Vec3> untouched = pelvisPath(0.0f);
    // Equal lengths make index i the same step and the same zombie in both runs.
    ASSERT_EQ(struck.size(), untouched.size());
    float apart[2] = {0.0f, 0.0f};
    for (std::size_t i = 0; i < struck.size(); ++i) {
        // Index 0 collects the greatest distance for the first zombie, index 1 for the second. The
        // paths may come together again later, so comparing the end positions alone could miss a
        // blow.
        apart[i % 2] = std::max(apart[i % 2], glm::distance(struck[i], untouched[i]));
    }
    // Out of the bat's reach, both runs would lay the bodies down on the very same paths.
    EXPECT_GT(apart[0], 0.2f);
    EXPECT_GT(apart[1], 0.2f);
}

}  // namespace
