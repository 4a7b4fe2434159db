/*
 * Checks which bodies a Weapon pushes, how hard and how often, and how its disabled flag and its
 * collider relate. AddWeapon and AddBody build the two sides of a contact, and the physics steps
 * then produce the callbacks. The effect is read from the body's velocity or position, never from
 * the weapon itself. Both the trigger and the solid form of the weapon are covered.
 */
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/zombie/Weapon.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

#include <string>

using engine::GameObject;
using engine::Rigidbody;
using engine::Vec3;
using game::Weapon;

namespace {

// The collider is added before the weapon and sits on the same object, where the tests look it up
// again.
Weapon* AddWeapon(bool trigger, const Vec3& center, const Vec3& size, const Vec3& power) {
    GameObject* object = GameObject::Create("Bat");
    object->transform()->SetPosition(center);
    auto* box = object->AddComponent<engine::BoxCollider>();
    box->SetSize(size);
    box->SetIsTrigger(trigger);
    auto* weapon = object->AddComponent<Weapon>();
    weapon->power = power;
    return weapon;
}

Rigidbody* AddBody(const std::string& tag, const Vec3& position, float mass, bool gravity) {
    GameObject* object = GameObject::Create("Body");
    object->SetTag(tag);
    object->transform()->SetPosition(position);
    object->AddComponent<engine::BoxCollider>()->SetSize(Vec3(0.4f));
    auto* body = object->AddComponent<Rigidbody>();
    body->SetMass(mass);
    body->SetUseGravity(gravity);
    return body;
}

// The blow is an impulse, so the gain is power / mass: 10 / 1000 = 0.01 units per second at each
// step, 0.1 over the ten steps. A body without the "Zombie" tag gets nothing.
TEST(WeaponTest, ATriggerWeaponGivesItsImpulseAtEveryStepOfTheContact) {
    struct Case {
        const char* tag;
        bool disabled;
        float gainPerStep;
    };
    for (const Case& c : {Case{"Zombie", false, 0.01f}, Case{"Untagged", false, 0.0f},
                          Case{"Zombie", true, 0.0f}}) {
        SCOPED_TRACE(testing::Message() << c.tag << (c.disabled ? " disabled" : ""));
        testing_support::TestContext context;
        Weapon* weapon = AddWeapon(true, {0, 0, 0}, Vec3(2.0f), {0, 0, 10});
        // The large mass keeps the body slow, so it stays inside the trigger for the whole
        // measurement. Without gravity nothing else changes its speed.
        Rigidbody* body = AddBody(c.tag, {0, 0, 0}, 1000.0f, false);
        context.Step(1, engine::Time::fixedDeltaTime());
        weapon->SetDisabled(c.disabled);
        // Switched back on by hand, the collider keeps touching: only the weapon's own flag
        // can hold the blow back.
        auto* collider = weapon->GetComponent<engine::Collider>();
        EXPECT_EQ(collider->enabled(), !c.disabled);
        collider->SetEnabled(true);
        // The step above may already have given a blow, so only the gain from here on is compared.
        const float before = body->velocity().z;
        context.Step(10, engine::Time::fixedDeltaTime());
        EXPECT_NEAR(body->velocity().z - before, 10 * c.gainPerStep, 1e-4f);
    }
}

// The solid box has its top at y = 0 and the body's underside starts at 0.3, so gravity brings
// them into contact. The power points along +x: a zombie is carried sideways, any other body just
// comes to rest where it lands.
TEST(WeaponTest, ASolidWeaponKnocksAZombieBodyItTouches) {
    for (const char* tag : {"Zombie", "Untagged"}) {
        SCOPED_TRACE(tag);
        testing_support::TestContext context;
        AddWeapon(false, {0, -0.5f, 0}, {4, 1, 4}, {3, 0, 0});
        Rigidbody* body = AddBody(tag, {0, 0.5f, 0}, 1.0f, true);
        context.Simulate(0.5f);
        if (std::string(tag) == "Zombie") {
            EXPECT_GT(body->position().x, 1.0f);
        } else {
            EXPECT_NEAR(body->position().x, 0.0f, 0.01f);
        }
    }
}

TEST(WeaponTest, DisabledSwitchesTheColliderOnlyOnAChange) {
    testing_support::TestContext context;
    Weapon* weapon = AddWeapon(true, {0, 0, 0}, Vec3(1.0f), {0, 0, 1});
    auto* collider = weapon->GetComponent<engine::Collider>();
    weapon->SetDisabled(true);
    EXPECT_TRUE(weapon->Disabled());
    EXPECT_FALSE(collider->enabled());
    // Putting the collider out of step with the flag by hand shows whether the next call touches
    // it. Repeating the same value must leave it on.
    collider->SetEnabled(true);
    weapon->SetDisabled(true);
    EXPECT_TRUE(collider->enabled());
    // Going through false makes the next call a real change, which switches the collider off
    // again.
    weapon->SetDisabled(false);
    weapon->SetDisabled(true);
    EXPECT_FALSE(collider->enabled());
}

}  // namespace
