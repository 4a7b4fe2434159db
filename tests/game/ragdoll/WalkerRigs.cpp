/*
 * Builds the bodies that the walker tests run on: two minimal rigs, each with only the parts one
 * group of tests needs, and a full humanoid made from a stage template. Each rig adds the walker
 * to a root object, hangs the bodies below it and hands them to the walker, all before the caller
 * runs a step. Small helpers find a bone by path, lay a ground and measure horizontal distance.
 */
#include "WalkerRigs.h"

#include "engine/physics/CharacterJoint.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Instantiate.h"
#include "game/ragdoll/AnimationToRagdoll.h"

#include <filesystem>

namespace walker_testing {

using engine::GameObject;
using engine::Rigidbody;
using engine::RigidbodyConstraints;
using engine::Vec3;
namespace math = engine::math;

namespace {

Rigidbody* AddBody(const std::string& name, engine::Transform* parent, const Vec3& localAt) {
    GameObject* bone = GameObject::Create(name, parent);
    bone->transform()->SetLocalPosition(localAt);
    return bone->AddComponent<Rigidbody>();
}

// The capsule's centre sits half its height below the origin, so its top end is at the origin,
// where the thigh turns. The joint twists about local z, the angle the tests read back. The high
// twist limit is how far the thigh can be raised from its start angle.
Rigidbody* AddThigh(const std::string& name, Rigidbody* pelvis, float x, float startAngleZ,
                    float highTwistLimit) {
    Rigidbody* thigh = AddBody(name, pelvis->transform(), {x, -0.1f, 0});
    thigh->transform()->SetLocalEulerAngles({0, 0, startAngleZ});
    auto* capsule = thigh->gameObject()->AddComponent<engine::CapsuleCollider>();
    capsule->SetRadius(0.07f);
    capsule->SetHeight(0.42f);
    capsule->SetCenter({0, -0.21f, 0});
    auto* joint = thigh->gameObject()->AddComponent<engine::CharacterJoint>();
    joint->SetAxis({0, 0, 1});
    joint->SetSwingAxis({1, 0, 0});
    joint->SetLowTwistLimit(-20.0f);
    joint->SetHighTwistLimit(highTwistLimit);
    joint->SetConnectedBody(pelvis);
    return thigh;
}

}  // namespace

ThighRig MakeThighRig(float startAngleZ, float highTwistLimit) {
    GameObject* root = GameObject::Create("Walker");
    ThighRig rig;
    rig.walker = root->AddComponent<game::RagdollWalker>();
    Rigidbody* pelvis = AddBody("Pelvis", root->transform(), {0, 1, 0});
    pelvis->gameObject()->AddComponent<engine::BoxCollider>()->SetSize({0.3f, 0.2f, 0.2f});
    // Fully frozen, so the pelvis holds still and only the thighs move relative to it.
    pelvis->SetConstraints(RigidbodyConstraints::FreezeAll);
    rig.leftHip = AddThigh("LeftThigh", pelvis, -0.1f, startAngleZ, highTwistLimit);
    rig.rightHip = AddThigh("RightThigh", pelvis, 0.1f, startAngleZ, highTwistLimit);
    rig.walker->pelvis = pelvis;
    rig.walker->leftHip = rig.leftHip;
    rig.walker->rightHip = rig.rightHip;
    return rig;
}

// Pelvis and feet are siblings under the root, so moving or turning the pelvis does not carry the
// feet along. The root stays at the origin, which makes local positions equal to world ones, and
// the feet are placed without regard to the pelvis rotation.
PelvisRig MakePelvisRig(const engine::Quat& pelvisRotation, const Vec3& pelvisAt) {
    GameObject* root = GameObject::Create("Walker");
    PelvisRig rig;
    rig.walker = root->AddComponent<game::RagdollWalker>();
    rig.pelvis = AddBody("Pelvis", root->transform(), pelvisAt);
    rig.pelvis->transform()->SetRotation(pelvisRotation);
    rig.leftFoot = AddBody("LeftFoot", root->transform(), pelvisAt + Vec3(-0.1f, -0.9f, 0));
    rig.rightFoot = AddBody("RightFoot", root->transform(), pelvisAt + Vec3(0.1f, -0.9f, 0));
    for (Rigidbody* body : {rig.pelvis, rig.leftFoot, rig.rightFoot}) {
        // No joint or ground holds these bodies, so gravity would pull them away between steps and
        // spoil the position checks.
        body->SetUseGravity(false);
    }
    rig.walker->pelvis = rig.pelvis;
    rig.walker->leftFoot = rig.leftFoot;
    rig.walker->rightFoot = rig.rightFoot;
    return rig;
}

// The three vectors are the matrix columns, the images of local x, y and z. The first crossed with
// the second gives the third, so this is a pure rotation, as quat_cast needs.
engine::Quat DefaultAxesFacingForward() {
    // Local x points down, local y forward and local z to the left.
    return glm::quat_cast(engine::Mat3(Vec3(0, -1, 0), Vec3(0, 0, 1), Vec3(-1, 0, 0)));
}

// The path starts from this source file's folder and goes three levels up, so moving the file
// breaks it. A failed load is left for the caller to detect through ok().
engine::StageLoadResult LoadHumanoidTemplate() {
    return engine::LoadStage(std::filesystem::path(__FILE__).parent_path() /
                             "../../../content/templates/humanoid-ragdoll.stage.json");
}

// Returns null if the stage has no such template. The template must carry an AnimationToRagdoll
// and a pelvis with a Rigidbody, since both are used without a check; the other bones are null
// when their path does not match.
game::RagdollWalker* MakeHumanoidWalker(const engine::StageLoadResult& stage, const Vec3& position,
                                        float yaw) {
    const GameObject* original = stage.FindTemplate("HumanoidRagdoll");
    if (!original) {
        return nullptr;
    }
    GameObject* body =
        engine::Instantiate(*original, nullptr, position, math::FromEuler({0, yaw, 0}));
    // Removed at once, before the walker is added, because the walker does its own switching to a
    // ragdoll.
    body->GetComponent<game::AnimationToRagdoll>()->DestroyImmediate();
    auto* walker = body->AddComponent<game::RagdollWalker>();
    walker->pelvis = Bone(*walker, "Pelvis");
    walker->leftHip = Bone(*walker, "Pelvis/LeftUpperLeg");
    walker->rightHip = Bone(*walker, "Pelvis/RightUpperLeg");
    walker->leftFoot = Bone(*walker, "Pelvis/LeftUpperLeg/LeftLowerLeg/LeftFoot");
    walker->rightFoot = Bone(*walker, "Pelvis/RightUpperLeg/RightLowerLeg/RightFoot");
    walker->pelvisForward = {0, 0, 1};
    walker->pelvisRight = {1, 0, 0};
    walker->thighRaisingAxis = game::RagdollWalker::Axis::X;
    walker->pelvis->SetConstraints(RigidbodyConstraints::FreezeRotation |
                                   RigidbodyConstraints::FreezePositionY);
    return walker;
}

// Gives null both when the path leads nowhere and when the bone has no Rigidbody.
Rigidbody* Bone(const engine::Component& root, const std::string& path) {
    engine::Transform* bone = root.transform()->Find(path);
    return bone ? bone->gameObject()->GetComponent<Rigidbody>() : nullptr;
}

void AddGround() {
    GameObject* ground = GameObject::Create("Ground");
    // The box is 1 high and centred at -0.5, so its top lies at height 0.
    ground->transform()->SetPosition({0, -0.5f, 0});
    ground->AddComponent<engine::BoxCollider>()->SetSize({60, 1, 60});
}

// Distance on the ground plane, with height left out: (3, 5, 4) and the origin are 5 apart.
float Flat(const Vec3& a, const Vec3& b) {
    return glm::length(Vec3(a.x - b.x, 0.0f, a.z - b.z));
}

}  // namespace walker_testing
