/*
 * Loads a small stage from JSON text and drives the ZombieFollowerGenerator on its player,
 * checking formation slots, template picks, deletions, death events and the run behind a turned
 * target. CrowdStage writes the stage; CrowdScene loads it into a runtime of its own, fetches the
 * components and sets the follow target, without which no follower is made. Tests then create
 * followers and delete from the list or raise OnZombieDies on the shared EventManager. A slot is
 * read back as followTargetOffset, an offset in the target's local space. List changes are read at
 * once, the scene's objects after one more step.
 */
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/scene/StageLoader.h"
#include "game/GameComponents.h"
#include "game/core/EventManager.h"
#include "game/core/EventNames.h"
#include "game/zombie/FollowerCharacterController.h"
#include "game/zombie/ZombieFollowerGenerator.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using engine::GameObject;
using engine::Vec3;
using game::FollowerCharacterController;
using game::ZombieFollowerGenerator;

namespace {

// A player at the origin carrying the crowd, follower templates ("Walker" at speed 2, "Jogger" at
// 3 and "Sprinter" at 4; the generator's fields say which it uses) and a death sound of one
// second; the player and the crowd's followers live under "World".
std::string CrowdStage(std::string_view generatorFields) {
    // The first raw string stops inside the generator's component object, so generatorFields must
    // be empty or start with a comma. The closing text then ends the component, the player, World
    // and the stage.
    return std::string(R"({
  "settings": {"layers": {"8": "Road", "9": "Character"}},
  "assets": [{"type": "sound", "name": "Thud",
              "recipe": {"length": 1.0, "notes": [{"wave": "noise", "duration": 0.5}]}}],
  "templates": [
    {"name": "Walker", "layer": "Character", "children": [{"name": "A"}, {"name": "B"}],
     "components": [
       {"type": "CharacterController", "radius": 0.2, "height": 1.8, "center": [0, 0.9, 0]},
       {"type": "FollowerCharacterController", "speed": 2,
        "geometryCandidates": [{"object": "Walker/A"}, {"object": "Walker/B"}]}]},
    {"name": "Jogger", "layer": "Character", "components": [
       {"type": "CharacterController", "radius": 0.2, "height": 1.8, "center": [0, 0.9, 0]},
       {"type": "FollowerCharacterController", "speed": 3}]},
    {"name": "Sprinter", "layer": "Character", "components": [
       {"type": "CharacterController", "radius": 0.2, "height": 1.8, "center": [0, 0.9, 0]},
       {"type": "FollowerCharacterController", "speed": 4}]}],
  "objects": [
    {"name": "World", "children": [
      {"name": "Player", "components": [
        {"type": "AudioSource", "clip": {"asset": "Thud"}, "playOnAwake": false},
        {"type": "ZombieFollowerGenerator")") +
           std::string(generatorFields) + R"(}]}]}]})";
}

// With one template every pick is a Walker, so followers created with speed 0 run at 2 and the
// tests need no seed. The sound is found by its object's path and the component type.
constexpr const char* kWithTemplate =
    R"(, "followerTemplates": [{"template": "Walker", "type": "FollowerCharacterController"}],
         "zombieDeathSE": {"component": "World/Player", "type": "AudioSource"})";

// One crowd stage in a runtime of its own, so that table cases start afresh.
struct CrowdScene {
    // The components are registered before loading because the stage names them by type. The stage
    // sets no follow target, so it is given here; a test about a missing target has to clear it
    // again.
    explicit CrowdScene(std::string_view fields = kWithTemplate) {
        game::RegisterGameComponents();
        const engine::StageLoadResult result =
            engine::LoadStageFromText(CrowdStage(fields), "crowd.stage.json");
        EXPECT_TRUE(result.ok()) << result.Report();
        player = GameObject::Find("Player");
        if (!player) {
            // GoogleTest's fatal assertions cannot be used in a constructor, so a missing player
            // is recorded and the process ends before the null pointer is used.
            ADD_FAILURE() << "no player";
            std::abort();
        }
        crowd = player->GetComponent<ZombieFollowerGenerator>();
        sound = player->GetComponent<engine::AudioSource>();
        crowd->SetFollowTarget(player->transform());
        context.Step(1);
    }
    // Asks for followers one unit apart along x at z = -5 and returns them in creation order. A
    // speed of 0 keeps the template's own. An entry is null where the generator made none.
    std::vector<FollowerCharacterController*> Create(int count) {
        std::vector<FollowerCharacterController*> made;
        for (int i = 0; i < count; ++i) {
            made.push_back(crowd->CreateFollower({static_cast<float>(i), 0, -5}, 0.0f));
        }
        return made;
    }
    std::vector<Vec3> Slots() const {
        std::vector<Vec3> slots;
        for (int i = 0; i < crowd->CurrentNumberOfFollowers(); ++i) {
            slots.push_back(crowd->Follower(i)->followTargetOffset);
        }
        return slots;
    }
    // Objects beside the player: the followers made and not yet removed.
    int FollowersInTheWorld() const { return player->transform()->parent()->childCount() - 1; }
    // Tests read the list right after this call without stepping, so the crowd has to handle the
    // event inside TriggerEvent.
    static void Dies(engine::Object* who) {
        game::EventManager::Instance()->TriggerEvent<engine::Object*>(
            game::EventNames::OnZombieDies, who);
    }

    testing_support::TestContext context;
    GameObject* player = nullptr;
    ZombieFollowerGenerator* crowd = nullptr;
    engine::AudioSource* sound = nullptr;
};

TEST(CrowdTest, FollowersTakeTheFormationSlotsInRowsOfTwoAndThree) {
    CrowdScene scene;
    // Rows of two stand at x = -0.5 and 0.5, rows of three at -1, 0 and 1. The gap between rows
    // grows by 0.05 each time (0.4, 0.45, 0.5, 0.55, 0.6), which takes z from -2 to -4.5.
    const std::vector<Vec3> expected{{-0.5f, 0, -2.0f}, {0.5f, 0, -2.0f},   {-1.0f, 0, -2.4f},
                                     {0.0f, 0, -2.4f},  {1.0f, 0, -2.4f},   {-0.5f, 0, -2.85f},
                                     {0.5f, 0, -2.85f}, {-1.0f, 0, -3.35f}, {0.0f, 0, -3.35f},
                                     {1.0f, 0, -3.35f}, {-0.5f, 0, -3.9f},  {0.5f, 0, -3.9f},
                                     {-1.0f, 0, -4.5f}, {0.0f, 0, -4.5f},   {1.0f, 0, -4.5f}};
    const std::vector<FollowerCharacterController*> made =
        scene.Create(static_cast<int>(expected.size()));
    ASSERT_EQ(scene.crowd->CurrentNumberOfFollowers(), static_cast<int>(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(made[i], nullptr);
        EXPECT_NEAR(made[i]->followTargetOffset.x, expected[i].x, 1e-5f);
        EXPECT_FLOAT_EQ(made[i]->followTargetOffset.y, 0.0f);
        EXPECT_NEAR(made[i]->followTargetOffset.z, expected[i].z, 1e-5f);
        EXPECT_EQ(made[i]->FollowerIndex(), static_cast<int>(i));
        EXPECT_EQ(made[i]->followTarget.get(), scene.player->transform());
        // A sibling of the player, where it was asked for, keeping the template's speed.
        EXPECT_EQ(made[i]->transform()->parent(), scene.player->transform()->parent());
        EXPECT_EQ(made[i]->transform()->position(), Vec3(static_cast<float>(i), 0, -5));
        EXPECT_FLOAT_EQ(made[i]->speed, 2.0f);
    }
    EXPECT_EQ(scene.crowd->LastFollower(), made.back());
    EXPECT_FLOAT_EQ(scene.crowd->CreateFollower({0, 0, 0}, 6.5f)->speed, 6.5f);
}

TEST(CrowdTest, EachOfSeveralTemplatesIsPickedAndASeedRepeatsThePicks) {
    struct Case {
        std::vector<std::string> templates;
        std::vector<float> speeds;  // of the templates, in the same order
    };
    // The templates differ in speed, so a follower's speed tells which one it came from.
    for (const Case& c : {Case{{"Walker", "Sprinter"}, {2, 4}},
                          Case{{"Walker", "Jogger", "Sprinter"}, {2, 3, 4}}}) {
        SCOPED_TRACE(c.templates.size());
        std::string list;
        for (const std::string& name : c.templates) {
            list += (list.empty() ? "" : ", ") + std::string(R"({"template": ")") + name +
                    R"(", "type": "FollowerCharacterController"})";
        }
        const std::string fields = R"(, "followerTemplates": [)" + list + "]";
        // Each call builds a new scene and seeds after loading, so random draws made while loading
        // cannot shift the picks.
        const auto picks = [&](std::uint32_t seed) {
            CrowdScene scene(fields);
            engine::Random::InitState(seed);
            std::vector<float> speeds;
            for (FollowerCharacterController* follower : scene.Create(24)) {
                // A refused follower is recorded as 0, which is no template's speed, so the check
                // for stray speeds reports it.
                speeds.push_back(follower ? follower->speed : 0.0f);
            }
            return speeds;
        };
        const std::vector<float> first = picks(7);
        for (float speed : c.speeds) {
            EXPECT_GT(std::count(first.begin(), first.end(), speed), 0)
                << "never picked: " << speed;
        }
        for (float speed : first) {
            EXPECT_GT(std::count(c.speeds.begin(), c.speeds.end(), speed), 0)
                << "picked: " << speed;
        }
        // Equal seeds must repeat all 24 picks in order; the next seed must change at least one of
        // them.
        EXPECT_EQ(picks(7), first);
        EXPECT_NE(picks(8), first);
    }
}

TEST(CrowdTest, NoFollowerWithoutATargetOrTemplates) {
    // The constructor has set a target, so the empty field list leaves missing templates as the
    // cause of the null.
    CrowdScene scene("");
    EXPECT_EQ(scene.crowd->CreateFollower({0, 0, 0}, 3.0f), nullptr);
    EXPECT_EQ(scene.crowd->LastFollower(), nullptr);
    scene.context.Step(1);
    EXPECT_EQ(scene.FollowersInTheWorld(), 0);
}

TEST(CrowdTest, NoFollowerWithoutATarget) {
    CrowdScene scene;
    // The templates are present here, so the missing target alone has to stop the creation.
    scene.crowd->SetFollowTarget(nullptr);
    EXPECT_EQ(scene.crowd->CreateFollower({0, 0, 0}, 3.0f), nullptr);
    EXPECT_EQ(scene.crowd->CurrentNumberOfFollowers(), 0);
}

TEST(CrowdTest, DeletingRemovesTheOldestAndTheRestKeepTheirSlots) {
    struct Case {
        int crowdSize;
        int deleted;
        int left;
    };
    // Asking for more than there are empties the list, and zero or a negative count removes
    // nothing.
    for (const Case& c : {Case{3, 10, 0}, Case{3, 3, 0}, Case{3, 0, 3}, Case{3, -2, 3},
                          Case{5, 2, 3}, Case{0, 4, 0}}) {
        SCOPED_TRACE(testing::Message() << c.crowdSize << " less " << c.deleted);
        CrowdScene scene;
        const std::vector<FollowerCharacterController*> made = scene.Create(c.crowdSize);
        const std::vector<Vec3> slots = scene.Slots();
        scene.crowd->DeleteFollowers(c.deleted);
        ASSERT_EQ(scene.crowd->CurrentNumberOfFollowers(), c.left);
        // The number really removed, not the number asked for. With 5 less 2 it is 2, so list
        // position 0 must now hold made[2], with the offset it was created with.
        const int gone = c.crowdSize - c.left;
        for (int i = 0; i < c.left; ++i) {
            EXPECT_EQ(scene.crowd->Follower(i), made[static_cast<std::size_t>(gone + i)]);
            EXPECT_EQ(scene.crowd->Follower(i)->followTargetOffset,
                      slots[static_cast<std::size_t>(gone + i)]);
        }
        scene.context.Step(1);
        EXPECT_EQ(scene.FollowersInTheWorld(), c.left);
    }
}

TEST(CrowdTest, ANewFollowerAfterADeletionCountsItsSlotFromTheListLength) {
    CrowdScene scene;
    scene.Create(4);
    scene.crowd->DeleteFollowers(2);
    // Two left, holding slots 2 and 3; the next takes slot 2 as well.
    FollowerCharacterController* next = scene.crowd->CreateFollower({0, 0, 0}, 0.0f);
    // The index is the list length at creation, so it is not unique: the follower now first in the
    // list was also created with index 2.
    EXPECT_EQ(next->FollowerIndex(), 2);
    EXPECT_EQ(next->followTargetOffset, scene.crowd->Follower(0)->followTargetOffset);
}

TEST(CrowdTest, ADeathMovesEveryoneBehindUpOneSlot) {
    struct Case {
        int dead;  // list position of 4
    };
    // The first, a middle and the last position. After the death at position 1, the followers
    // created as 0, 2 and 3 hold slots 0, 1 and 2, whereas a deletion from the front leaves the
    // offsets alone.
    for (const Case& c : {Case{0}, Case{1}, Case{3}}) {
        SCOPED_TRACE(c.dead);
        CrowdScene scene;
        std::vector<FollowerCharacterController*> made = scene.Create(4);
        const std::vector<Vec3> slots = scene.Slots();
        scene.Dies(made[static_cast<std::size_t>(c.dead)]);
        made.erase(made.begin() + c.dead);
        ASSERT_EQ(scene.crowd->CurrentNumberOfFollowers(), 3);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(scene.crowd->Follower(i), made[static_cast<std::size_t>(i)]);
            EXPECT_EQ(scene.crowd->Follower(i)->followTargetOffset,
                      slots[static_cast<std::size_t>(i)]);
            // The creation index stays.
            EXPECT_EQ(made[static_cast<std::size_t>(i)]->FollowerIndex(), i < c.dead ? i : i + 1);
        }
    }
}

TEST(CrowdTest, DeathsOutsideTheCrowdAreIgnored) {
    CrowdScene scene;
    scene.Create(2);
    const std::vector<Vec3> slots = scene.Slots();
    scene.Dies(scene.player->transform());
    scene.Dies(nullptr);
    // It has the right component type but was not made by this generator, so being in the list
    // decides, not the type.
    FollowerCharacterController* stranger =
        GameObject::Create("Stranger")->AddComponent<FollowerCharacterController>();
    scene.Dies(stranger);
    EXPECT_EQ(scene.crowd->CurrentNumberOfFollowers(), 2);
    EXPECT_EQ(scene.Slots(), slots);
    EXPECT_FALSE(scene.sound->isPlaying());
}

TEST(CrowdTest, ADeathSoundsUnlessTheLastOneHasPlayedLessThanAFifth) {
    CrowdScene scene;
    std::vector<FollowerCharacterController*> made = scene.Create(4);
    scene.Dies(made[1]);
    ASSERT_TRUE(scene.sound->isPlaying());
    // The clip lasts one second, so a fifth is 0.2 s. At 0.15 the second death leaves the sound
    // running; at 0.25 the third starts it again from 0.
    scene.sound->SetTime(0.15f);
    scene.Dies(made[2]);
    EXPECT_FLOAT_EQ(scene.sound->time(), 0.15f);
    scene.sound->SetTime(0.25f);
    scene.Dies(made[3]);
    EXPECT_FLOAT_EQ(scene.sound->time(), 0.0f);
    EXPECT_EQ(scene.crowd->CurrentNumberOfFollowers(), 1);
}

TEST(CrowdTest, ADisabledCrowdDoesNotHearDeaths) {
    CrowdScene scene;
    std::vector<FollowerCharacterController*> made = scene.Create(2);
    scene.crowd->SetEnabled(false);
    scene.Dies(made[0]);
    EXPECT_EQ(scene.crowd->CurrentNumberOfFollowers(), 2);
    scene.crowd->SetEnabled(true);
    scene.Dies(made[0]);
    EXPECT_EQ(scene.crowd->CurrentNumberOfFollowers(), 1);
}

TEST(CrowdTest, TheCrowdRunsInFormationBehindATurnedTarget) {
    CrowdScene scene;
    // A yaw of 90 degrees turns local +z into world +x, so slot 0, two units behind, comes to x =
    // -2.
    scene.player->transform()->SetEulerAngles({0, 90, 0});
    const std::vector<FollowerCharacterController*> made = scene.Create(5);
    // The last follower starts at (4, 0, -5) and its slot is at (-2.4, 0, -1), about 7.5 away.
    // That is nearly 4 s at speed 2, so 6 s leave time to settle.
    scene.context.Simulate(6.0f);
    for (FollowerCharacterController* follower : made) {
        const Vec3 slot = scene.player->transform()->TransformPoint(follower->followTargetOffset);
        EXPECT_LT(glm::distance(follower->transform()->position(), slot), 0.05f);
    }
    // Turned 90 degrees, the rows lie along -x.
    EXPECT_NEAR(made[0]->transform()->position().x, -2.0f, 0.05f);
}

}  // namespace
