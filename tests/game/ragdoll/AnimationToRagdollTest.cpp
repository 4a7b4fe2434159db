/*
 * Checks the switch between a body posed by its animator and one moved by physics, on small bodies
 * built in code and on bodies read from stage text. MakeBody hangs three bones under a root, the
 * first frame runs start-up, and the tests then write IsRagdoll or call the settings check and
 * read back bones, colliders, animator and recorded notifications. Order matters: start-up
 * collects the parts that later switches act on, so parts changed before the first context.Step()
 * are treated differently from parts changed after it. The fixture holds one context per test, so
 * tests that loop over cases destroy each body before they build the next.
 */
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/StageLoader.h"
#include "game/GameComponents.h"
#include "game/ragdoll/AnimationToRagdoll.h"
#include "support/CharacterAnimator.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using engine::Collider;
using engine::CollisionDetectionMode;
using engine::GameObject;
using engine::Rigidbody;
using engine::RigidbodyConstraints;

namespace {

// Records every change notification and opens the settings check to the tests.
class RecordingRagdoll : public game::AnimationToRagdoll {
public:
    // One entry per notification, in call order, holding the mode that was announced. Comparing
    // the whole list catches a missing notification as well as a repeated one.
    std::vector<bool> changes;
    using AnimationToRagdoll::OnValidate;

protected:
    // The base class handles the change first, so an entry appears only after its own work for
    // that mode has returned.
    void OnRagdollStateChanged(bool isRagdoll) override {
        AnimationToRagdoll::OnRagdollStateChanged(isRagdoll);
        changes.push_back(isRagdoll);
    }
};

// The cases below fill this by position, so the order of the fields matters: {true, false, true}
// means with an animator, root collider off, bone colliders off while animating.
struct BodyOptions {
    bool withAnimator = true;
    bool rootColliderEnabled = true;
    bool disableCollidersWhenAnimating = true;
};

// A root with the switch (and optionally an animator) and a collider of its own, over a chain of
// three bones, each with a rigidbody, a capsule and (below the first) a joint to its parent.
struct Body {
    RecordingRagdoll* ragdoll = nullptr;
    // Stays null when the options ask for no animator, so tests that vary that option check it
    // before use.
    engine::Animator* animator = nullptr;
    Collider* rootCollider = nullptr;
    // Runs from the top of the chain down: index 0 is Hips, 1 is Thigh, 2 is Shin. boneColliders
    // uses the same indices, and rootCollider is in neither list.
    std::vector<Rigidbody*> bones;
    std::vector<Collider*> boneColliders;
};

// Appends one bone to the chain and to both lists in body. The parent transform places it in the
// hierarchy, while the joint takes its partner from the last entry of body.bones, so bones must be
// added from the top down.
Rigidbody* AddBone(const std::string& name, engine::Transform* parent, Body& body) {
    GameObject* bone = GameObject::Create(name, parent);
    // Each bone sits 0.5 below its parent, and the capsule centre at -0.25 lies halfway to where
    // the next bone hangs.
    bone->transform()->SetLocalPosition({0, -0.5f, 0});
    auto* capsule = bone->AddComponent<engine::CapsuleCollider>();
    capsule->SetRadius(0.1f);
    capsule->SetHeight(0.4f);
    capsule->SetCenter({0, -0.25f, 0});
    auto* rigidbody = bone->AddComponent<Rigidbody>();
    // Must run before the new rigidbody is pushed: back() is still the parent here, and afterwards
    // it would be the bone itself. The first bone finds the list empty and gets no joint.
    if (!body.bones.empty()) {
        bone->AddComponent<engine::CharacterJoint>()->SetConnectedBody(body.bones.back());
    }
    body.bones.push_back(rigidbody);
    body.boneColliders.push_back(capsule);
    return rigidbody;
}

// Builds the body without running a frame, so a test can still change settings, constraints or
// active parts before start-up sees them.
Body MakeBody(const BodyOptions& options) {
    Body body;
    GameObject* root = GameObject::Create("Character");
    // With each bone 0.5 lower than the last, the bones start at heights 2.5, 2 and 1.5. No ground
    // is added, so bones that are no longer kinematic have room to fall.
    root->transform()->SetPosition({0, 3, 0});
    if (options.withAnimator) {
        body.animator = root->AddComponent<engine::Animator>();
        body.animator->SetController(testing_support::MakeCharacterAnimatorController());
    }
    auto* rootCollider = root->AddComponent<engine::CapsuleCollider>();
    rootCollider->SetIsTrigger(true);
    rootCollider->SetEnabled(options.rootColliderEnabled);
    body.rootCollider = rootCollider;
    body.ragdoll = root->AddComponent<RecordingRagdoll>();
    // Set before the first frame because start-up already applies the animated mode, which reads
    // this option.
    body.ragdoll->disableCollidersWhenAnimating = options.disableCollidersWhenAnimating;
    engine::Transform* parent = root->transform();
    // Each new bone becomes the parent of the next, which turns the three names into a chain
    // rather than three siblings.
    for (const char* name : {"Hips", "Thigh", "Shin"}) {
        parent = AddBone(name, parent, body)->transform();
    }
    body.ragdoll->pelvis = body.bones.front();
    return body;
}

class AnimationToRagdollTest : public ::testing::Test {
protected:
    // Built, then started by one frame.
    Body StartedBody(const BodyOptions& options = {}) {
        // Options that affect start-up have to go in through the argument, since the frame has
        // already run when the body is returned.
        Body body = MakeBody(options);
        context.Step();
        return body;
    }

    testing_support::TestContext context;
};

// Uses EXPECT rather than ASSERT, so one wrong bone doesn't hide the others. The bone's name and
// the moment go into the failure text.
void ExpectBones(const Body& body, bool kinematic, const char* when) {
    for (const Rigidbody* bone : body.bones) {
        EXPECT_EQ(bone->isKinematic(), kinematic) << bone->gameObject()->name() << ", " << when;
    }
}

// Covers the bone colliders alone. The root's own collider follows a different rule and is checked
// separately by the callers.
void ExpectBoneColliders(const Body& body, bool enabled, const char* when) {
    for (const Collider* collider : body.boneColliders) {
        EXPECT_EQ(collider->enabled(), enabled) << collider->gameObject()->name() << ", " << when;
    }
}

TEST_F(AnimationToRagdollTest, OnlyARealChangeSwitchesAndNotifies) {
    Body body = StartedBody();
    // Start-up applies the animated mode without a write of IsRagdoll.
    EXPECT_EQ(body.ragdoll->changes, std::vector<bool>{false});
    EXPECT_FALSE(body.ragdoll->IsRagdoll());

    // The second write repeats the current mode and must add no entry, so the two calls leave a
    // single true after the false from start-up.
    body.ragdoll->SetIsRagdoll(true);
    body.ragdoll->SetIsRagdoll(true);
    EXPECT_TRUE(body.ragdoll->IsRagdoll());
    EXPECT_EQ(body.ragdoll->changes, (std::vector<bool>{false, true}));

    // The same rule holds on the way back: two writes of false add one entry, giving false, true,
    // false in total.
    body.ragdoll->SetIsRagdoll(false);
    body.ragdoll->SetIsRagdoll(false);
    EXPECT_EQ(body.ragdoll->changes, (std::vector<bool>{false, true, false}));
}

// Takes one body per case through start-up, ragdoll and back to animated. Bones are kinematic
// exactly while animated, bone colliders are on in ragdoll mode and otherwise follow the option,
// and the animator is enabled only outside ragdoll mode.
TEST_F(AnimationToRagdollTest, EachSwitchSetsBonesCollidersAndAnimator) {
    struct Case {
        const char* name;
        BodyOptions options;
    };
    for (const Case& c : {
             Case{"colliders off when animating", {true, true, true}},
             Case{"colliders kept when animating", {true, true, false}},
             Case{"root collider disabled", {true, false, true}},
             Case{"root collider disabled, colliders kept", {true, false, false}},
             Case{"no animator", {false, true, true}},
         }) {
        SCOPED_TRACE(c.name);
        Body body = StartedBody(c.options);
        const bool offWhenAnimating = c.options.disableCollidersWhenAnimating;
        const bool rootEnabled = c.options.rootColliderEnabled;

        ExpectBones(body, true, "at start-up");
        ExpectBoneColliders(body, !offWhenAnimating, "at start-up");
        // The root collider is not a bone's, so start-up and both switches must leave it as
        // configured, whether that was on or off. The same check follows each switch.
        EXPECT_EQ(body.rootCollider->enabled(), rootEnabled);

        body.ragdoll->SetIsRagdoll(true);
        ExpectBones(body, false, "ragdoll");
        ExpectBoneColliders(body, true, "ragdoll");
        EXPECT_EQ(body.rootCollider->enabled(), rootEnabled);
        // The "no animator" case has a null pointer here. Its switches must still set bones and
        // colliders, which the checks around this one cover.
        if (body.animator) {
            EXPECT_FALSE(body.animator->enabled());
        }
        // Five frames of simulation move the body before it is switched back, so the return is
        // tested from a ragdoll that has really run.
        context.Step(5);

        body.ragdoll->SetIsRagdoll(false);
        ExpectBones(body, true, "animated again");
        ExpectBoneColliders(body, !offWhenAnimating, "animated again");
        EXPECT_EQ(body.rootCollider->enabled(), rootEnabled);
        if (body.animator) {
            EXPECT_TRUE(body.animator->enabled());
        }
        // The context outlives the loop, so this body is removed, and a frame run, before the next
        // case builds its own.
        engine::Destroy(body.ragdoll->gameObject());
        context.Step();
    }
}

TEST_F(AnimationToRagdollTest, AnimatedModeLeavesKeptCollidersAsTheyAre) {
    Body body = StartedBody({.disableCollidersWhenAnimating = false});
    // Switched off after start-up, while animated, to show that entering ragdoll mode overrides
    // it.
    body.boneColliders[1]->SetEnabled(false);
    body.ragdoll->SetIsRagdoll(true);
    // Entering ragdoll mode switches every bone collider on, the one switched off included.
    ExpectBoneColliders(body, true, "ragdoll");
    // Switched off while in ragdoll mode. With the option false, going back writes to no bone
    // collider, so the thigh keeps the "on" it got from the ragdoll switch and the shin keeps this
    // "off".
    body.boneColliders[2]->SetEnabled(false);
    body.ragdoll->SetIsRagdoll(false);
    EXPECT_TRUE(body.boneColliders[1]->enabled());
    EXPECT_FALSE(body.boneColliders[2]->enabled());
}

// Freeing makes the bones dynamic and clears their constraints, but it is not a mode change: the
// flag, notifications, colliders and animator must all stay as the animated mode left them.
TEST_F(AnimationToRagdollTest, FreeingReleasesBonesWithoutASwitch) {
    Body body = MakeBody({});
    // Freezing the bones gives the early call something it could wrongly clear, which makes the
    // constraint check after it meaningful.
    for (Rigidbody* bone : body.bones) {
        bone->SetConstraints(RigidbodyConstraints::FreezeAll);
    }
    // Before start-up there are no part lists to free.
    body.ragdoll->FreeAllRigidbodies();
    EXPECT_EQ(body.bones[0]->constraints(), RigidbodyConstraints::FreezeAll);
    context.Step();
    ExpectBones(body, true, "at start-up");

    body.ragdoll->FreeAllRigidbodies();
    ExpectBones(body, false, "freed");
    for (const Rigidbody* bone : body.bones) {
        EXPECT_EQ(bone->constraints(), RigidbodyConstraints::None);
    }
    EXPECT_FALSE(body.ragdoll->IsRagdoll());
    EXPECT_EQ(body.ragdoll->changes, std::vector<bool>{false});
    ExpectBoneColliders(body, false, "freed");
    // Both values are taken before the ten frames so that two things can be shown at once: the
    // animator keeps advancing its state, and the hips fall because their rigidbody is no longer
    // kinematic.
    const float animatedBefore = body.animator->GetCurrentAnimatorStateInfo(0).normalizedTime;
    const float hipsBefore = body.bones[0]->transform()->position().y;
    context.Step(10);
    EXPECT_TRUE(body.animator->enabled());
    EXPECT_GT(body.animator->GetCurrentAnimatorStateInfo(0).normalizedTime, animatedBefore);
    EXPECT_LT(body.bones[0]->transform()->position().y, hipsBefore);
}

// The part lists are filled once, at start-up, from what is active then. A part hidden at that
// moment or created later keeps its own state through every switch in this test.
TEST_F(AnimationToRagdollTest, PartsAddedOrActivatedAfterStartUpAreNotSwitched) {
    Body body = MakeBody({});
    GameObject* hidden = body.bones[2]->gameObject();
    // The shin is inactive only for the start-up frame. It is shown again before the first switch,
    // so being active at that point is not enough to join the lists.
    hidden->SetActive(false);
    context.Step();
    hidden->SetActive(true);
    GameObject* added = GameObject::Create("Added", body.bones[0]->transform());
    auto* addedCollider = added->AddComponent<engine::BoxCollider>();
    auto* addedBody = added->AddComponent<Rigidbody>();
    // Kinematic with its collider off is the opposite of what a ragdoll switch sets, so finding
    // both unchanged afterwards proves the added part was skipped.
    addedBody->SetIsKinematic(true);
    addedCollider->SetEnabled(false);

    body.ragdoll->SetIsRagdoll(true);
    EXPECT_FALSE(body.bones[0]->isKinematic());
    EXPECT_TRUE(addedBody->isKinematic());
    EXPECT_FALSE(addedCollider->enabled());

    body.ragdoll->SetIsRagdoll(false);
    EXPECT_TRUE(body.bones[0]->isKinematic());
    // The shin was never made kinematic and its collider never turned off, although the animated
    // mode has just done both to the listed bones.
    EXPECT_FALSE(body.bones[2]->isKinematic());
    EXPECT_TRUE(body.boneColliders[2]->enabled());
    EXPECT_TRUE(addedBody->isKinematic());
}

TEST_F(AnimationToRagdollTest, SettingsCheckFollowsTheDebugSwitches) {
    Body body = StartedBody();
    RecordingRagdoll& ragdoll = *body.ragdoll;

    ragdoll.debugRagdoll = true;
    // The first check sees debugRagdoll differ from the current mode and switches. The second
    // finds them equal, so the list gains one true, not two.
    ragdoll.OnValidate();
    ragdoll.OnValidate();
    EXPECT_TRUE(ragdoll.IsRagdoll());
    ExpectBones(body, false, "debug ragdoll");
    EXPECT_FALSE(body.animator->enabled());
    EXPECT_EQ(ragdoll.changes, (std::vector<bool>{false, true}));

    // A write of IsRagdoll leaves debugRagdoll behind: the next check switches back to it.
    ragdoll.SetIsRagdoll(false);
    // The write above added false and this check adds true, which is why the list now reads false,
    // true, false, true.
    ragdoll.OnValidate();
    EXPECT_TRUE(ragdoll.IsRagdoll());
    EXPECT_EQ(ragdoll.changes, (std::vector<bool>{false, true, false, true}));

    ragdoll.debugRagdoll = false;
    ragdoll.OnValidate();
    EXPECT_FALSE(ragdoll.IsRagdoll());
    ExpectBones(body, true, "debug animated");

    // The freeing switch is never cleared: every check frees the bones again, without a switch.
    ragdoll.debugKinematicOffRecursivelyAll = true;
    // Each pass makes the bones kinematic and frozen again by hand. If the check cleared its own
    // switch after the first pass, the second would find them still held.
    for (int check = 0; check < 2; ++check) {
        for (Rigidbody* bone : body.bones) {
            bone->SetIsKinematic(true);
            bone->SetConstraints(RigidbodyConstraints::FreezeRotation);
        }
        ragdoll.OnValidate();
        ExpectBones(body, false, "freed by the check");
        EXPECT_EQ(body.bones[1]->constraints(), RigidbodyConstraints::None);
    }
    EXPECT_FALSE(ragdoll.IsRagdoll());
    EXPECT_TRUE(body.animator->enabled());
    // The last false comes from clearing debugRagdoll. Two freeing checks later nothing has been
    // added.
    EXPECT_EQ(ragdoll.changes, (std::vector<bool>{false, true, false, true, false}));
}

TEST_F(AnimationToRagdollTest, StageFilesSetEveryDesignerField) {
    // Comes before the load, as the stage text refers to the component by its type name.
    game::RegisterGameComponents();
    const engine::StageLoadResult stage = engine::LoadStageFromText(R"({"objects": [{
        "name": "Character",
        "components": [{"type": "AnimationToRagdoll",
                        "pelvis": {"component": "Character/Hips", "type": "Rigidbody"},
                        "collisionDetectionMode": "ContinuousSpeculative",
                        "disableCollidersWhenAnimating": false, "debugRagdoll": true,
                        "debugKinematicOffRecursivelyAll": true}],
        "children": [{"name": "Hips", "components": [{"type": "Rigidbody"}]}]}]})",
                                                                    "ragdoll.stage");
    ASSERT_TRUE(stage.ok()) << stage.Report();
    const auto* ragdoll = stage.roots[0]->GetComponent<game::AnimationToRagdoll>();
    ASSERT_NE(ragdoll, nullptr);
    // The text names the pelvis by object path and component type. It has to resolve to the very
    // rigidbody on the child, which is declared after the component that points to it.
    EXPECT_EQ(ragdoll->pelvis.get(),
              stage.roots[0]->transform()->GetChild(0)->gameObject()->GetComponent<Rigidbody>());
    EXPECT_EQ(ragdoll->collisionDetectionMode, CollisionDetectionMode::ContinuousSpeculative);
    EXPECT_FALSE(ragdoll->disableCollidersWhenAnimating);
    EXPECT_TRUE(ragdoll->debugRagdoll);
    EXPECT_TRUE(ragdoll->debugKinematicOffRecursivelyAll);
}

// The loader runs the settings check before start-up, when there are no parts to switch yet:
// the mode it chose must still be the body's once start-up has found them.
TEST_F(AnimationToRagdollTest, ABodyLoadedAsRagdollIsOneAfterStartUp) {
    game::RegisterGameComponents();
    const engine::StageLoadResult stage = engine::LoadStageFromText(R"({
        "include": ["templates/humanoid-ragdoll.stage.json"],
        "objects": [
          {"name": "Ground", "position": [0, -0.5, 0],
           "components": [{"type": "BoxCollider", "size": [20, 1, 20]}]},
          {"template": "HumanoidRagdoll", "name": "Body",
           "components": [{"type": "AnimationToRagdoll", "debugRagdoll": true}]}]})",
                                                                    "debug-ragdoll.stage");
    ASSERT_TRUE(stage.ok()) << stage.Report();
    GameObject* body = GameObject::Find("Body");
    ASSERT_NE(body, nullptr);
    auto* ragdoll = body->GetComponent<game::AnimationToRagdoll>();
    // This frame is the start-up that finds the bones. The debugRagdoll setting was already
    // applied during loading, when the lists were still empty.
    context.Step();
    EXPECT_TRUE(ragdoll->IsRagdoll());
    EXPECT_FALSE(body->GetComponent<engine::Animator>()->enabled());
    const std::vector<Rigidbody*> bones = body->GetComponentsInChildren<Rigidbody>();
    // Fixes the bone count first, because the loop below would pass without checking anything on
    // an empty list.
    ASSERT_EQ(bones.size(), 13u);
    for (const Rigidbody* bone : bones) {
        EXPECT_FALSE(bone->isKinematic()) << bone->gameObject()->name();
        EXPECT_TRUE(bone->gameObject()->GetComponent<Collider>()->enabled())
            << bone->gameObject()->name();
    }
    // Read after start-up, so the drop over the next thirty frames is the simulation's work and
    // not a matter of placement.
    const float hips = ragdoll->pelvis->transform()->position().y;
    context.Step(30);
    EXPECT_LT(ragdoll->pelvis->transform()->position().y, hips) << "simulated: it sags";

    // A write of the other mode switches, so the flag and the body agree.
    ragdoll->SetIsRagdoll(false);
    for (const Rigidbody* bone : bones) {
        EXPECT_TRUE(bone->isKinematic()) << bone->gameObject()->name();
    }
    EXPECT_TRUE(body->GetComponent<engine::Animator>()->enabled());
}

// Uses plain TEST instead of the fixture, so no context exists and the component stands alone
// without a game object. The check must return before it touches either the mode or the
// notifications.
TEST(AnimationToRagdollOutsidePlayTest, SettingsCheckDoesNothingWhileNoGameRuns) {
    RecordingRagdoll ragdoll;
    ragdoll.debugRagdoll = true;
    ragdoll.OnValidate();
    EXPECT_FALSE(ragdoll.IsRagdoll());
    EXPECT_TRUE(ragdoll.changes.empty());
}

// The configured mode must be written to the bones at start-up and again on entering and leaving
// ragdoll mode, replacing whatever a bone had been set to in between.
TEST_F(AnimationToRagdollTest, DetectionModeReachesEveryBoneAtEverySwitch) {
    for (CollisionDetectionMode mode :
         {CollisionDetectionMode::Continuous, CollisionDetectionMode::ContinuousDynamic,
          CollisionDetectionMode::ContinuousSpeculative, CollisionDetectionMode::Discrete}) {
        SCOPED_TRACE(static_cast<int>(mode));
        Body body = MakeBody({});
        // Picks a value that always differs from the one under test: Continuous for Discrete,
        // Discrete for the other three. Without that, a bone that already had the right mode would
        // pass untouched.
        const CollisionDetectionMode other = mode == CollisionDetectionMode::Discrete
                                                 ? CollisionDetectionMode::Continuous
                                                 : CollisionDetectionMode::Discrete;
        for (Rigidbody* bone : body.bones) {
            bone->SetCollisionDetectionMode(other);
        }
        body.ragdoll->collisionDetectionMode = mode;
        context.Step();
        // Each round checks the previous write, spoils it, then switches. Round one therefore
        // checks start-up, round two the ragdoll switch, and the loop after these rounds the
        // switch back to animated.
        for (bool ragdoll : {true, false}) {
            for (Rigidbody* bone : body.bones) {
                EXPECT_EQ(bone->collisionDetectionMode(), mode);
                bone->SetCollisionDetectionMode(other);
            }
            body.ragdoll->SetIsRagdoll(ragdoll);
        }
        for (const Rigidbody* bone : body.bones) {
            EXPECT_EQ(bone->collisionDetectionMode(), mode);
        }
        engine::Destroy(body.ragdoll->gameObject());
        context.Step();
    }
}

}  // namespace
