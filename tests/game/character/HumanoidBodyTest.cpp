#include "game/character/HumanoidBody.h"

#include "engine/anim/AnimationClip.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/BlobShadow.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Instantiate.h"
#include "engine/scene/StageLoader.h"
#include "game/GameComponents.h"
#include "game/character/HumanoidClips.h"
#include "game/character/HumanoidLooks.h"
#include "game/zombie/FollowerCharacterController.h"
#include "support/CharacterAnimator.h"
#include "support/TestContext.h"
#include "support/TestCourse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

using engine::GameObject;
using engine::Transform;
using engine::Vec3;
using game::HumanoidBody;
using game::HumanoidBone;

namespace {

std::filesystem::path TemplateFile() {
    return std::filesystem::path(__FILE__).parent_path() /
           "../../../content/templates/humanoid-ragdoll.stage.json";
}

constexpr HumanoidBone kAllBones[] = {
    HumanoidBone::Pelvis,        HumanoidBone::Spine,         HumanoidBone::Head,
    HumanoidBone::LeftUpperArm,  HumanoidBone::LeftLowerArm,  HumanoidBone::RightUpperArm,
    HumanoidBone::RightLowerArm, HumanoidBone::LeftUpperLeg,  HumanoidBone::LeftLowerLeg,
    HumanoidBone::LeftFoot,      HumanoidBone::RightUpperLeg, HumanoidBone::RightLowerLeg,
    HumanoidBone::RightFoot};

// Every object of the subtree, depth first.
void Collect(Transform* at, std::vector<GameObject*>& out) {
    out.push_back(at->gameObject());
    for (Transform* child : at->children()) {
        Collect(child, out);
    }
}

std::vector<const engine::MeshRenderer*> Parts(const GameObject& body) {
    std::vector<const engine::MeshRenderer*> parts;
    for (const engine::MeshRenderer* part : body.GetComponentsInChildren<engine::MeshRenderer>()) {
        if (!part->gameObject()->IsMarkedForDestroy() &&
            !part->transform()->parent()->gameObject()->IsMarkedForDestroy()) {
            parts.push_back(part);
        }
    }
    return parts;
}

// What a body looks like: each part's name, material and size.
std::string Signature(const GameObject& body) {
    std::string out;
    for (const engine::MeshRenderer* part : Parts(body)) {
        const Vec3 scale = part->transform()->localScale();
        out += part->gameObject()->name() + ":" + part->sharedMaterial()->name() + ":" +
               std::to_string(scale.x) + "," + std::to_string(scale.y) + "," +
               std::to_string(scale.z) + ";";
    }
    return out;
}

class HumanoidBodyTest : public ::testing::Test {
protected:
    void SetUp() override { game::RegisterGameComponents(); }

    // Awake runs when the object turns active, after the variant is set.
    static HumanoidBody* Spawn(int variant, const Vec3& at = Vec3(0)) {
        GameObject* object = GameObject::Create("Character");
        object->transform()->SetPosition(at);
        object->SetActive(false);
        auto* body = object->AddComponent<HumanoidBody>();
        body->variant = variant;
        object->SetActive(true);
        return body;
    }

    testing_support::TestContext context;
};

TEST_F(HumanoidBodyTest, BuildsTheRagdollTemplatesBonesAtItsPositions) {
    engine::StageLoadResult loaded = engine::LoadStage(TemplateFile());
    ASSERT_TRUE(loaded.ok()) << loaded.Report();
    const GameObject* ragdoll = loaded.FindTemplate("HumanoidRagdoll");
    ASSERT_NE(ragdoll, nullptr);
    HumanoidBody* body = Spawn(0);

    for (HumanoidBone which : kAllBones) {
        const std::string name(game::BoneName(which));
        Transform* bone = body->bone(which);
        ASSERT_NE(bone, nullptr) << name;
        EXPECT_EQ(bone->gameObject()->name(), name);
        std::vector<GameObject*> inTemplate;
        Collect(ragdoll->transform(), inTemplate);
        auto match = std::find_if(inTemplate.begin(), inTemplate.end(),
                                  [&](GameObject* o) { return o->name() == name; });
        ASSERT_NE(match, inTemplate.end()) << name;
        const Transform* expected = (*match)->transform();
        EXPECT_EQ(bone->localPosition(), expected->localPosition()) << name;
        const bool parentIsRoot = expected->parent() == ragdoll->transform();
        EXPECT_EQ(bone->parent() == body->transform(), parentIsRoot) << name;
        if (!parentIsRoot) {
            EXPECT_EQ(bone->parent()->gameObject()->name(),
                      expected->parent()->gameObject()->name())
                << name;
        }
    }
}

TEST_F(HumanoidBodyTest, KeepsBonesThatAreAlreadyThereAndMakesOnlyTheMissingOnes) {
    GameObject* object = GameObject::Create("Character");
    object->SetActive(false);
    GameObject* pelvis = GameObject::Create("Pelvis", object->transform());
    pelvis->transform()->SetLocalPosition({0, 0.95f, 0});
    GameObject* spine = GameObject::Create("Spine", pelvis->transform());
    auto* body = object->AddComponent<HumanoidBody>();
    object->SetActive(true);

    EXPECT_EQ(body->bone(HumanoidBone::Pelvis), pelvis->transform());
    EXPECT_EQ(body->bone(HumanoidBone::Spine), spine->transform());
    EXPECT_EQ(pelvis->transform()->localPosition(), Vec3(0, 0.95f, 0)) << "left as it was";
    EXPECT_EQ(body->bone(HumanoidBone::Head)->parent(), spine->transform());
    std::vector<GameObject*> all;
    Collect(object->transform(), all);
    for (HumanoidBone which : kAllBones) {
        EXPECT_EQ(std::count_if(all.begin(), all.end(),
                                [&](GameObject* o) { return o->name() == game::BoneName(which); }),
                  1)
            << game::BoneName(which);
    }
}

TEST_F(HumanoidBodyTest, StandsOnItsOriginFacingForwardAboutOnePointEightTall) {
    for (int variant = 0; variant < static_cast<int>(game::HumanoidLooks().size()); ++variant) {
        HumanoidBody* body = Spawn(variant, {5, 2, -3});
        engine::Bounds all = Parts(*body->gameObject()).front()->bounds();
        for (const engine::MeshRenderer* part : Parts(*body->gameObject())) {
            all.Encapsulate(part->bounds());
        }
        EXPECT_NEAR(all.min().y, 2.0f, 0.01f) << "soles on the ground, variant " << variant;
        EXPECT_NEAR(all.max().y, 3.8f, 0.06f) << "variant " << variant;
        EXPECT_NEAR(all.center.x, 5.0f, 0.02f) << "variant " << variant;
        EXPECT_NEAR(all.size().x, 1.62f, 0.05f) << "arms out in the T-pose, variant " << variant;
        const Transform* eye = body->bone(HumanoidBone::Head)->Find("Look Left Eye");
        ASSERT_NE(eye, nullptr);
        EXPECT_GT(eye->position().z, body->bone(HumanoidBone::Head)->position().z) << "faces +z";
        EXPECT_LT(eye->position().x, 5.0f) << "the left eye is on the -x side";
        engine::Destroy(body->gameObject());
    }
}

TEST_F(HumanoidBodyTest, AHundredBodiesShareAFewMeshesAndOneMaterialPerColour) {
    engine::Random::InitState(11);
    std::set<const engine::Mesh*> oneOfEachMeshes;
    std::set<const engine::Material*> oneOfEachMaterials;
    std::set<std::pair<const engine::Mesh*, const engine::Material*>> oneOfEachBatches;
    auto gather = [](const GameObject& body, auto& meshes, auto& materials, auto& batches) {
        for (const engine::MeshRenderer* part : Parts(body)) {
            const engine::Mesh* mesh = part->GetComponent<engine::MeshFilter>()->sharedMesh();
            meshes.insert(mesh);
            materials.insert(part->sharedMaterial());
            batches.insert({mesh, part->sharedMaterial()});
        }
    };
    for (int variant = 0; variant < static_cast<int>(game::HumanoidLooks().size()); ++variant) {
        gather(*Spawn(variant)->gameObject(), oneOfEachMeshes, oneOfEachMaterials,
               oneOfEachBatches);
    }
    std::set<const engine::Mesh*> meshes;
    std::set<const engine::Material*> materials;
    std::set<std::pair<const engine::Mesh*, const engine::Material*>> batches;
    std::size_t parts = 0;
    for (int i = 0; i < 100; ++i) {
        const GameObject& body = *Spawn(-1, {static_cast<float>(i), 0, 0})->gameObject();
        gather(body, meshes, materials, batches);
        parts += Parts(body).size();
    }
    EXPECT_GT(parts, 1500u);
    EXPECT_EQ(meshes, oneOfEachMeshes);
    EXPECT_EQ(materials, oneOfEachMaterials);
    EXPECT_LE(meshes.size(), 3u);
    // Each mesh-and-material pair is one instanced draw, whatever the crowd's size.
    EXPECT_LE(batches.size(), 32u);
}

TEST_F(HumanoidBodyTest, EveryVariantLooksDifferent) {
    std::map<std::string, int> seen;
    for (int variant = 0; variant < static_cast<int>(game::HumanoidLooks().size()); ++variant) {
        const std::string signature = Signature(*Spawn(variant)->gameObject());
        auto [at, added] = seen.emplace(signature, variant);
        EXPECT_TRUE(added) << "variant " << variant << " looks like variant " << at->second;
    }
    EXPECT_GE(seen.size(), 4u);
}

TEST_F(HumanoidBodyTest, ANegativeVariantIsChosenFromTheGamesRandomAndKept) {
    std::vector<int> first;
    std::vector<int> second;
    for (std::vector<int>* run : {&first, &second}) {
        engine::Random::InitState(42);
        for (int i = 0; i < 30; ++i) {
            run->push_back(Spawn(-1)->variant);
        }
    }
    EXPECT_EQ(first, second) << "the same seed gives the same crowd";
    const int count = static_cast<int>(game::HumanoidLooks().size());
    EXPECT_TRUE(
        std::all_of(first.begin(), first.end(), [count](int v) { return v >= 0 && v < count; }));
    EXPECT_GE(std::set<int>(first.begin(), first.end()).size(), 3u);
    EXPECT_EQ(Spawn(count + 2)->variant, 2) << "too large wraps around";
}

TEST_F(HumanoidBodyTest, ACopyOfALiveBodyLooksTheSameWithoutDoubledParts) {
    HumanoidBody* original = Spawn(-1);
    GameObject* copy = engine::Instantiate(*original->gameObject());
    ASSERT_NE(copy, nullptr);
    context.Step();
    EXPECT_EQ(copy->GetComponent<HumanoidBody>()->variant, original->variant);
    EXPECT_EQ(Signature(*copy), Signature(*original->gameObject()));
    EXPECT_EQ(copy->GetComponentsInChildren<engine::MeshRenderer>().size(),
              original->GetComponentsInChildren<engine::MeshRenderer>().size());
    EXPECT_EQ(copy->GetComponents<engine::BlobShadow>().size(), 1u);
}

TEST_F(HumanoidBodyTest, ACopyOfABodyCaughtMidStrideAnimatesLikeAFreshOne) {
    auto* controller = testing_support::MakeCharacterAnimatorController();
    const auto animated = [&](GameObject& object) {
        auto* animator = object.AddComponent<engine::Animator>();
        animator->SetController(controller);
        return animator;
    };
    HumanoidBody* runner = Spawn(2);
    animated(*runner->gameObject())->SetBool("isRunning", true);
    context.Step(20);

    GameObject* copy = engine::Instantiate(*runner->gameObject());
    HumanoidBody* fresh = Spawn(2);
    animated(*fresh->gameObject());
    context.Step(10);
    // Both idle from the same moment, so their arms must be where each other's are.
    for (HumanoidBone which :
         {HumanoidBone::LeftUpperArm, HumanoidBone::RightLowerArm, HumanoidBone::LeftUpperLeg}) {
        const engine::Quat a = copy->GetComponent<HumanoidBody>()->bone(which)->localRotation();
        const engine::Quat b = fresh->bone(which)->localRotation();
        EXPECT_GT(std::abs(glm::dot(a, b)), 0.9999f) << game::BoneName(which);
    }
}

TEST_F(HumanoidBodyTest, AddsOneBlobShadowAtTheFeetUnlessToldNot) {
    HumanoidBody* body = Spawn(0);
    ASSERT_EQ(body->gameObject()->GetComponents<engine::BlobShadow>().size(), 1u);
    EXPECT_GT(body->GetComponent<engine::BlobShadow>()->radius, 0.2f);

    GameObject* plain = GameObject::Create("Plain");
    plain->SetActive(false);
    plain->AddComponent<HumanoidBody>()->blobShadow = false;
    plain->SetActive(true);
    EXPECT_EQ(plain->GetComponent<engine::BlobShadow>(), nullptr);
}

TEST_F(HumanoidBodyTest, TheRagdollTemplateKeepsItsBonesAndWearsTheLooks) {
    engine::StageLoadResult loaded = engine::LoadStage(TemplateFile());
    ASSERT_TRUE(loaded.ok()) << loaded.Report();
    GameObject* copy = engine::Instantiate(*loaded.FindTemplate("HumanoidRagdoll"));
    ASSERT_NE(copy, nullptr);
    context.Step(5);
    EXPECT_EQ(copy->GetComponentsInChildren<engine::Rigidbody>().size(), 13u);
    std::vector<GameObject*> all;
    Collect(copy->transform(), all);
    EXPECT_EQ(
        std::count_if(all.begin(), all.end(), [](GameObject* o) { return o->name() == "Head"; }),
        1);
    auto* body = copy->GetComponent<HumanoidBody>();
    ASSERT_NE(body, nullptr);
    for (HumanoidBone which : kAllBones) {
        EXPECT_NE(body->bone(which)->gameObject()->GetComponent<engine::Rigidbody>(), nullptr)
            << game::BoneName(which);
    }
    EXPECT_FALSE(Parts(*copy).empty());
}

TEST_F(HumanoidBodyTest, AFollowerPosesTheBodyItKeepsOutOfSeveral) {
    auto* follower = testing_support::AddRunner<game::FollowerCharacterController>(Vec3(0), 0.0f);
    std::vector<HumanoidBody*> bodies;
    std::vector<engine::Ref<GameObject>> candidates;
    for (int variant : {1, 3, 5}) {
        GameObject* candidate = GameObject::Create("Body", follower->transform());
        candidate->SetActive(false);
        bodies.push_back(candidate->AddComponent<HumanoidBody>());
        bodies.back()->variant = variant;
        candidate->SetActive(true);
        candidates.emplace_back(candidate);
    }
    follower->geometryCandidates = candidates;
    follower->SetGeometryIndex(2);
    const engine::Quat rest = bodies[2]->bone(HumanoidBone::LeftUpperArm)->localRotation();
    context.Step(3);

    ASSERT_FALSE(candidates[0]);
    ASSERT_TRUE(candidates[2]);
    const engine::Quat posed = bodies[2]->bone(HumanoidBone::LeftUpperArm)->localRotation();
    EXPECT_LT(std::abs(glm::dot(posed, rest)), 0.9f) << "the kept body's arms are down, idling";
}

}  // namespace
