#pragma once

#include "engine/core/GameObject.h"
#include "engine/geometry/Mesh.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "support/Recorder.h"

#include <string>

namespace physics_testing {

// A flat grid of width (x, centred) by length (z, from 0), facing up, as a road piece is built.
engine::Mesh* MakeRoadMesh(float width, float length, int columns, int rows);

// A static box named `name` with its center at `center`.
engine::BoxCollider* AddBox(const std::string& name, const engine::Vec3& center,
                            const engine::Vec3& size);

// Writes "<label>.<Hook>:<other object's name>" for trigger, collision and controller hooks.
class ContactRecorder : public engine::Component {
public:
    ContactRecorder(testing_support::Journal* journal, std::string label)
        : journal_(journal), label_(std::move(label)) {}

    void OnTriggerEnter(engine::Collider* other) override { Note("TriggerEnter", other); }
    void OnTriggerStay(engine::Collider* other) override { Note("TriggerStay", other); }
    void OnTriggerExit(engine::Collider* other) override { Note("TriggerExit", other); }
    void OnCollisionEnter(const engine::Collision& collision) override {
        Note("CollisionEnter", collision.collider);
        lastCollision = collision;
    }
    void OnCollisionStay(const engine::Collision& collision) override {
        Note("CollisionStay", collision.collider);
        lastStay = collision;
    }
    void OnCollisionExit(const engine::Collision& collision) override {
        Note("CollisionExit", collision.collider);
        lastExit = collision;
    }
    void OnControllerColliderHit(const engine::ControllerColliderHit& hit) override {
        Note("ControllerHit", hit.collider);
        lastHit = hit;
    }

    engine::Collision lastCollision;
    engine::Collision lastStay;
    engine::Collision lastExit;
    engine::ControllerColliderHit lastHit;

private:
    void Note(const char* hook, const engine::Collider* other) {
        journal_->Add(label_ + "." + hook + ":" + (other ? other->gameObject()->name() : "?"));
    }

    testing_support::Journal* journal_;
    std::string label_;
};

// Number of journal entries equal to `entry`.
int CountOf(const testing_support::Journal& journal, const std::string& entry);

}  // namespace physics_testing
