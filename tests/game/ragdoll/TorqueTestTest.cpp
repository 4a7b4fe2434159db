/*
 * Spins a weightless ball with TorqueTest on it and reads the angular velocity that the held keys
 * produced. SpinAfter builds a world of its own on each call, so results can be compared with each
 * other. One test checks the axis for each key and which key wins, the other how the spin grows
 * with the power and the step length.
 */
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/GameComponents.h"
#include "game/ragdoll/TorqueTest.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using engine::InputDevice;
using engine::KeyCode;
using engine::Rigidbody;
using engine::Vec3;
namespace math = engine::math;

namespace {

// Spin of a weightless ball turned so that its own up points along world +z, after 0.2 s of
// physics steps with the keys held.
Vec3 SpinAfter(const std::vector<KeyCode>& keys, float torquePower, float step = 0.02f) {
    // Runs one step without keys for start-up, then 0.2 s with them held: 10 steps of 0.02 or 20
    // of 0.01. The frame and the physics step get the same length, so each frame is one step.
    testing_support::TestContext context;
    game::RegisterGameComponents();
    engine::Time::SetFixedDeltaTime(step);
    engine::GameObject* ball = engine::GameObject::Create("Ball");
    ball->transform()->SetRotation(math::FromEuler({90, 0, 0}));
    ball->AddComponent<engine::SphereCollider>()->SetRadius(0.5f);
    auto* body = ball->AddComponent<Rigidbody>();
    body->SetUseGravity(false);
    // Without drag the spin is simply the sum of what the torque added, which the scaling test
    // depends on.
    body->SetAngularDrag(0.0f);
    ball->AddComponent<game::TorqueTest>()->torquePower = torquePower;
    context.Step(1, step);
    for (KeyCode key : keys) {
        InputDevice::PressKey(key);
    }
    context.Step(static_cast<int>(std::lround(0.2f / step)), step);
    InputDevice::ReleaseAll();
    return body->angularVelocity();
}

TEST(TorqueTestTest, EachArrowTurnsAboutItsAxisAndTheFirstOfTheListWins) {
    struct Case {
        const char* name;
        std::vector<KeyCode> keys;
        Vec3 axis;
    };
    for (const Case& c : {
             Case{"left: the body's own up", {KeyCode::LeftArrow}, {0, 0, 1}},
             Case{"right: world down", {KeyCode::RightArrow}, {0, -1, 0}},
             Case{"up: world right", {KeyCode::UpArrow}, {1, 0, 0}},
             Case{"down: world left", {KeyCode::DownArrow}, {-1, 0, 0}},
             Case{"left before up", {KeyCode::UpArrow, KeyCode::LeftArrow}, {0, 0, 1}},
             Case{"right before down", {KeyCode::DownArrow, KeyCode::RightArrow}, {0, -1, 0}},
             Case{"none", {KeyCode::A}, {0, 0, 0}},
         }) {
        SCOPED_TRACE(c.name);
        const Vec3 spin = SpinAfter(c.keys, 40.0f);
        if (c.axis == Vec3(0.0f)) {
            EXPECT_EQ(spin, Vec3(0.0f));
            continue;
        }
        EXPECT_GT(glm::length(spin), 0.01f);
        // Allows the axis to be off by a little under one degree.
        EXPECT_GT(glm::dot(math::NormalizedOrZero(spin), c.axis), 0.9999f);
    }
}

TEST(TorqueTestTest, TheTorqueScalesWithItsPowerAndTheStep) {
    // With power 40 and a step of 0.02 the torque is 0.8, which over 0.2 s adds up to 0.16. A step
    // of 0.01 gives 0.4 and 0.08, half as much.
    const float spin = glm::length(SpinAfter({KeyCode::UpArrow}, 40.0f));
    EXPECT_NEAR(glm::length(SpinAfter({KeyCode::UpArrow}, 80.0f)), 2.0f * spin, 1e-4f);
    // A torque of power × step, applied as a force over each step: half the steps' length,
    // half the torque over the same time.
    EXPECT_NEAR(glm::length(SpinAfter({KeyCode::UpArrow}, 40.0f, 0.01f)), 0.5f * spin, 1e-4f);
}

}  // namespace
