/*
 * Checks the body a character object gets when it turns active: its bones, the skinned figure
 * drawn over them, the choice of look, the shadow, and how all of this survives copying. The tests
 * add the component to an inactive object, set it up and then activate it, mostly through Spawn
 * and by hand where bones or flags must be in place first. Expected values come from the ragdoll
 * template, from the tables of looks and pieces, or from a second body made alongside. Poses are
 * compared after stepping the context, which lets the animators run.
 */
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
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/scene/Instantiate.h"
#include "engine/scene/StageLoader.h"
#include "game/GameComponents.h"
#include "game/character/HumanoidClips.h"
#include "game/character/HumanoidFigure.h"
#include "game/character/HumanoidLooks.h"
#include "game/character/HumanoidParts.h"
#include "game/zombie/FollowerCharacterController.h"
#include "support/CharacterAnimator.h"
#include "support/TestContext.h"
#include "support/TestCourse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <span>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

using engine::GameObject;
using engine::Transform;
using engine::Vec3;
using game::HumanoidBody;
using game::HumanoidBone;

namespace {

// Built from this source file's own path, so the working directory does not matter, but the source
// tree has to be where it was compiled. The three steps up lead from tests/game/character to the
// root.
std::filesystem::path TemplateFile() {
    return std::filesystem::path(__FILE__).parent_path() /
           "../../../content/templates/humanoid-ragdoll.stage.json";
}

// Lists all 13 bones the tests expect. Its size is compared with the figure's bone list, and each
// value cast to an integer serves as an index there, so a new bone has to be added here too.
constexpr HumanoidBone kAllBones[] = {
    HumanoidBone::Pelvis,        HumanoidBone::Spine,         HumanoidBone::Head,
    HumanoidBone::LeftUpperArm,  HumanoidBone::LeftLowerArm,  HumanoidBone::RightUpperArm,
    HumanoidBone::RightLowerArm, HumanoidBone::LeftUpperLeg,  HumanoidBone::LeftLowerLeg,
    HumanoidBone::LeftFoot,      HumanoidBone::RightUpperLeg, HumanoidBone::RightLowerLeg,
    HumanoidBone::RightFoot};

// Every object of the subtree, depth first.
void Collect(Transform* at, std::vector<GameObject*>& out) {
    // Appends to `out` without clearing it, beginning with the starting object itself.
    out.push_back(at->gameObject());
    for (Transform* child : at->children()) {
        Collect(child, out);
    }
}

// Null for a body without a figure, so callers check it before use.
const engine::SkinnedMeshRenderer* Figure(const GameObject& body) {
    return body.GetComponent<engine::SkinnedMeshRenderer>();
}

// What a body looks like: per submesh of its figure, the material, the triangles and where the
// vertices lie.
std::string Signature(const GameObject& body) {
    const engine::SkinnedMeshRenderer* figure = Figure(body);
    const engine::Mesh* mesh = figure ? figure->sharedMesh() : nullptr;
    if (!mesh) {
        return "undressed";
    }
    std::string out;
    for (int subMesh = 0; subMesh < mesh->subMeshCount(); ++subMesh) {
        const std::span<const int> triangles = mesh->GetTriangles(subMesh);
        // Adds up the distances of the triangle corners from the mesh's origin, one number in
        // place of a list of vertices. A vertex shared by several triangles counts once for each.
        float reach = 0.0f;
        for (int index : triangles) {
            reach += glm::length(mesh->vertices()[static_cast<std::size_t>(index)]);
        }
        out += figure->SharedMaterialFor(subMesh)->name() + ":" + std::to_string(triangles.size()) +
               ":" + std::to_string(reach) + ";";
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
        // On an active object AddComponent would run Awake at once, with the default variant.
        object->SetActive(false);
        auto* body = object->AddComponent<HumanoidBody>();
        body->variant = variant;
        object->SetActive(true);
        return body;
    }

    // GoogleTest makes a new fixture for each test, so each one also starts with a new context.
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
        // The two roots have different names, so a bone directly under the root is checked by its
        // place, and the others by their parent's name.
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
    // Kept inactive until the two bones hang in place, so that the body finds them when it wakes.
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
    // A count of exactly one catches both a second Pelvis or Spine beside the given one and a bone
    // that was not made.
    for (HumanoidBone which : kAllBones) {
        EXPECT_EQ(std::count_if(all.begin(), all.end(),
                                [&](GameObject* o) { return o->name() == game::BoneName(which); }),
                  1)
            << game::BoneName(which);
    }
}

TEST_F(HumanoidBodyTest, StandsOnItsOriginFacingForwardAboutOnePointEightTall) {
    for (int variant = 0; variant < static_cast<int>(game::HumanoidLooks().size()); ++variant) {
        // Placed away from the origin, so that the bounds show they follow the object: soles at y
        // = 2, top of the head at 2 + 1.8 = 3.8, middle at x = 5.
        HumanoidBody* body = Spawn(variant, {5, 2, -3});
        ASSERT_NE(Figure(*body->gameObject()), nullptr);
        const engine::Bounds all = Figure(*body->gameObject())->bounds();
        EXPECT_NEAR(all.min().y, 2.0f, 0.01f) << "soles on the ground, variant " << variant;
        EXPECT_NEAR(all.max().y, 3.8f, 0.06f) << "variant " << variant;
        EXPECT_NEAR(all.center.x, 5.0f, 0.02f) << "variant " << variant;
        EXPECT_NEAR(all.size().x, 1.62f, 0.05f) << "arms out in the T-pose, variant " << variant;
        const auto pieces = game::FigurePieces(body->look());
        const auto leftEye = std::find_if(pieces.begin(), pieces.end(), [](const auto& piece) {
            return piece.name == "Left Eye";
        });
        ASSERT_NE(leftEye, pieces.end());
        const Transform* head = body->bone(leftEye->bone);
        // A piece's position is relative to its bone, so the bone's transform takes it to the
        // world.
        const Vec3 eye = head->TransformPoint(leftEye->position);
        EXPECT_GT(eye.z, body->bone(HumanoidBone::Head)->position().z) << "faces +z";
        EXPECT_LT(eye.x, 5.0f) << "the left eye is on the -x side";
        engine::Destroy(body->gameObject());
    }
}

// Mid-stride, where every bone is turned, each vertex of the figure, placed by its bone, lies where
// the same piece hung on that bone as a part object of its own would put it, and faces the same
// way; in every look.
TEST_F(HumanoidBodyTest, TheFigurePosedByItsBonesMatchesItsPiecesAsPartObjects) {
    auto* controller = testing_support::MakeCharacterAnimatorController();
    auto& parts = engine::Runtime::Current().Module<game::HumanoidParts>();
    for (int variant = 0; variant < static_cast<int>(game::HumanoidLooks().size()); ++variant) {
        SCOPED_TRACE("variant " + std::to_string(variant));
        HumanoidBody* body = Spawn(variant, {1, 0, 2});
        auto* animator = body->gameObject()->AddComponent<engine::Animator>();
        animator->SetController(controller);
        animator->SetBool("isRunning", true);
        context.Step(23);
        const engine::SkinnedMeshRenderer* figure = Figure(*body->gameObject());
        ASSERT_NE(figure, nullptr);
        const engine::Mesh& mesh = *figure->sharedMesh();
        std::vector<engine::Mat4> bones;
        figure->Pose(bones);

        // Counts on across the pieces: the figure's vertices must lie piece after piece in the
        // order of FigurePieces, each in the order of its unit mesh. Another order would pair the
        // wrong vertices here.
        std::size_t vertex = 0;
        float farthest = 0.0f;
        float widestTurn = 0.0f;
        for (const game::HumanoidPiece& piece : game::FigurePieces(body->look())) {
            GameObject* part = GameObject::Create("Part", body->bone(piece.bone));
            part->transform()->SetLocalPosition(piece.position);
            part->transform()->SetLocalEulerAngles(piece.eulerDegrees);
            part->transform()->SetLocalScale(piece.scale);
            const engine::Mat4& placed = part->transform()->localToWorldMatrix();
            // Normals need the inverse transpose, because a piece may be scaled differently along
            // each axis and the plain matrix would then tilt them off the surface.
            const glm::mat3 turned = glm::transpose(glm::inverse(glm::mat3(placed)));
            const engine::Mesh& unit = *parts.MeshFor(piece.shape);
            for (std::size_t v = 0; v < unit.vertices().size(); ++v, ++vertex) {
                // Guards the indexing below in case the figure has fewer vertices than its pieces
                // add up to; the check after the loop catches a figure with more.
                ASSERT_LT(vertex, mesh.vertices().size());
                // Each vertex belongs to a single bone, stored as the enumerator's value, which is
                // also its index in the pose.
                ASSERT_EQ(mesh.boneIndices()[vertex], static_cast<std::uint8_t>(piece.bone));
                const engine::Mat4& bone = bones[static_cast<std::size_t>(piece.bone)];
                const Vec3 want = Vec3(placed * engine::Vec4(unit.vertices()[v], 1.0f));
                const Vec3 got = Vec3(bone * engine::Vec4(mesh.vertices()[vertex], 1.0f));
                farthest = std::max(farthest, glm::distance(want, got));
                const Vec3 wantNormal = glm::normalize(turned * unit.normals()[v]);
                const Vec3 gotNormal = glm::normalize(
                    glm::transpose(glm::inverse(glm::mat3(bone))) * mesh.normals()[vertex]);
                // For unit normals this is 0 when both point the same way and 2 when they are
                // opposed. The largest value over all pieces is kept and checked once at the end.
                widestTurn = std::max(widestTurn, 1.0f - glm::dot(wantNormal, gotNormal));
            }
            // Removed at once, so that the parts do not pile up on the bones while the loop goes
            // on.
            part->DestroyImmediate();
        }
        EXPECT_EQ(vertex, mesh.vertices().size()) << "every vertex belongs to a piece";
        EXPECT_LT(farthest, 1e-4f) << "metres";
        EXPECT_LT(widestTurn, 1e-4f);
        engine::Destroy(body->gameObject());
    }
}

TEST_F(HumanoidBodyTest, AHundredBodiesShareAFewMeshesAndOneMaterialPerColour) {
    // A fixed seed makes the hundred random choices repeat from run to run; the comparisons below
    // need each look to turn up at least once.
    engine::Random::InitState(11);
    using Batch = std::tuple<const engine::Mesh*, int, const engine::Material*>;
    std::set<const engine::Mesh*> oneOfEachMeshes;
    std::set<const engine::Material*> oneOfEachMaterials;
    std::set<Batch> oneOfEachBatches;
    // A failed ASSERT returns from this lambda alone, and the test goes on with the next body.
    auto gather = [](const GameObject& body, auto& meshes, auto& materials, auto& batches) {
        const engine::SkinnedMeshRenderer* figure = Figure(body);
        ASSERT_NE(figure, nullptr);
        const engine::Mesh* mesh = figure->sharedMesh();
        ASSERT_NE(mesh, nullptr);
        meshes.insert(mesh);
        for (int subMesh = 0; subMesh < mesh->subMeshCount(); ++subMesh) {
            const engine::Material* material = figure->SharedMaterialFor(subMesh);
            ASSERT_NE(material, nullptr) << "submesh " << subMesh;
            materials.insert(material);
            batches.insert({mesh, subMesh, material});
        }
        EXPECT_TRUE(body.GetComponentsInChildren<engine::MeshRenderer>().empty())
            << "the figure draws every piece";
    };
    const auto looks = game::HumanoidLooks().size();
    for (int variant = 0; variant < static_cast<int>(looks); ++variant) {
        // One body of each look gives the reference sets that the crowd is measured against.
        gather(*Spawn(variant)->gameObject(), oneOfEachMeshes, oneOfEachMaterials,
               oneOfEachBatches);
    }
    std::set<const engine::Mesh*> meshes;
    std::set<const engine::Material*> materials;
    std::set<Batch> batches;
    for (int i = 0; i < 100; ++i) {
        gather(*Spawn(-1, {static_cast<float>(i), 0, 0})->gameObject(), meshes, materials, batches);
    }
    // The sets hold pointers, so being equal means the crowd uses the very same meshes and
    // materials, not copies with equal contents.
    EXPECT_EQ(meshes, oneOfEachMeshes);
    EXPECT_EQ(materials, oneOfEachMaterials);
    EXPECT_EQ(batches, oneOfEachBatches);
    EXPECT_EQ(meshes.size(), looks) << "one figure per look";
    // Each mesh, submesh and material is one instanced draw, whatever the crowd's size.
    EXPECT_LE(batches.size(), 40u);
}

TEST_F(HumanoidBodyTest, EveryVariantLooksDifferent) {
    std::map<std::string, int> seen;
    for (int variant = 0; variant < static_cast<int>(game::HumanoidLooks().size()); ++variant) {
        const std::string signature = Signature(*Spawn(variant)->gameObject());
        // emplace leaves an existing entry alone, so on a repeated signature `at` names the
        // earlier variant for the message.
        auto [at, added] = seen.emplace(signature, variant);
        EXPECT_TRUE(added) << "variant " << variant << " looks like variant " << at->second;
    }
    EXPECT_GE(seen.size(), 4u);
}

TEST_F(HumanoidBodyTest, ANegativeVariantIsChosenFromTheGamesRandomAndKept) {
    std::vector<int> first;
    std::vector<int> second;
    for (std::vector<int>* run : {&first, &second}) {
        // Seeded anew before each run; without that the second crowd would carry on in the random
        // sequence where the first stopped.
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
    // The index is taken modulo the number of looks: with 6 looks, for example, 8 becomes 2.
    EXPECT_EQ(Spawn(count + 2)->variant, 2) << "too large wraps around";
}

TEST_F(HumanoidBodyTest, ACopyOfALiveBodyLooksTheSameWithoutDoubledParts) {
    // The random choice is written back into `variant`, so the copy takes over a settled look and
    // has no reason to draw again.
    HumanoidBody* original = Spawn(-1);
    GameObject* copy = engine::Instantiate(*original->gameObject());
    ASSERT_NE(copy, nullptr);
    context.Step();
    EXPECT_EQ(copy->GetComponent<HumanoidBody>()->variant, original->variant);
    EXPECT_EQ(Signature(*copy), Signature(*original->gameObject()));
    EXPECT_EQ(copy->GetComponentsInChildren<engine::MeshRenderer>().size(),
              original->GetComponentsInChildren<engine::MeshRenderer>().size());
    EXPECT_EQ(copy->GetComponentsInChildren<engine::SkinnedMeshRenderer>().size(), 1u);
    const engine::SkinnedMeshRenderer* figure = Figure(*copy);
    const HumanoidBody* body = copy->GetComponent<HumanoidBody>();
    ASSERT_EQ(figure->bones.size(), std::size(kAllBones));
    for (HumanoidBone which : kAllBones) {
        // A figure still tied to the original's bones would look right at rest but move with the
        // wrong body.
        EXPECT_EQ(figure->bones[static_cast<std::size_t>(which)].get(), body->bone(which))
            << "the copy's figure follows the copy's own bones: " << game::BoneName(which);
    }
    EXPECT_EQ(copy->GetComponents<engine::BlobShadow>().size(), 1u);
}

TEST_F(HumanoidBodyTest, ACopyOfABodyCaughtMidStrideAnimatesLikeAFreshOne) {
    auto* controller = testing_support::MakeCharacterAnimatorController();
    const auto animated = [&](GameObject& object) {
        auto* animator = object.AddComponent<engine::Animator>();
        animator->SetController(controller);
        return animator;
    };
    // Run for 20 frames first, so that the limbs are well turned when the copy is made. A copy
    // that took this pose for its rest pose would animate differently from the fresh body.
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
        // A quaternion and its negative are the same rotation, hence the absolute value. 0.9999 is
        // the cosine of half the angle between the two, so they may differ by about 1.6 degrees.
        EXPECT_GT(std::abs(glm::dot(a, b)), 0.9999f) << game::BoneName(which);
    }
}

TEST_F(HumanoidBodyTest, AddsOneBlobShadowAtTheFeetUnlessToldNot) {
    HumanoidBody* body = Spawn(0);
    ASSERT_EQ(body->gameObject()->GetComponents<engine::BlobShadow>().size(), 1u);
    EXPECT_GT(body->GetComponent<engine::BlobShadow>()->radius, 0.2f);

    GameObject* plain = GameObject::Create("Plain");
    plain->SetActive(false);
    // Set while the object is inactive, because the shadow is added when the body wakes.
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
    // One rigidbody for each of the 13 bones.
    EXPECT_EQ(copy->GetComponentsInChildren<engine::Rigidbody>().size(), 13u);
    std::vector<GameObject*> all;
    Collect(copy->transform(), all);
    // A second "Head" would mean that the body had built bones of its own beside the template's.
    EXPECT_EQ(
        std::count_if(all.begin(), all.end(), [](GameObject* o) { return o->name() == "Head"; }),
        1);
    auto* body = copy->GetComponent<HumanoidBody>();
    ASSERT_NE(body, nullptr);
    for (HumanoidBone which : kAllBones) {
        // The rigidbodies sit on the template's bones, so finding one on each bone shows that the
        // body adopted those.
        EXPECT_NE(body->bone(which)->gameObject()->GetComponent<engine::Rigidbody>(), nullptr)
            << game::BoneName(which);
    }
    ASSERT_NE(Figure(*copy), nullptr);
    EXPECT_NE(Figure(*copy)->sharedMesh(), nullptr);
}

TEST_F(HumanoidBodyTest, AFollowerPosesTheBodyItKeepsOutOfSeveral) {
    auto* follower = testing_support::AddRunner<game::FollowerCharacterController>(Vec3(0), 0.0f);
    std::vector<HumanoidBody*> bodies;
    std::vector<engine::Ref<GameObject>> candidates;
    for (int variant : {1, 3, 5}) {
        GameObject* candidate = GameObject::Create("Body", follower->transform());
        // Inactive while the variant is set, as in Spawn, but here the body hangs below the
        // follower.
        candidate->SetActive(false);
        bodies.push_back(candidate->AddComponent<HumanoidBody>());
        bodies.back()->variant = variant;
        candidate->SetActive(true);
        candidates.emplace_back(candidate);
    }
    follower->geometryCandidates = candidates;
    follower->SetGeometryIndex(2);
    // Read before the first step, while the arm is still in its rest pose, for comparison with the
    // animated one.
    const engine::Quat rest = bodies[2]->bone(HumanoidBone::LeftUpperArm)->localRotation();
    context.Step(3);

    // A Ref tests false once its object is destroyed. The bodies that were not chosen go that way,
    // so after the steps their raw pointers in `bodies` must not be used; index 2 is the one kept.
    ASSERT_FALSE(candidates[0]);
    ASSERT_TRUE(candidates[2]);
    const engine::Quat posed = bodies[2]->bone(HumanoidBone::LeftUpperArm)->localRotation();
    // The value is the cosine of half the angle, so below 0.9 the arm has turned by more than
    // about 51 degrees from rest.
    EXPECT_LT(std::abs(glm::dot(posed, rest)), 0.9f) << "the kept body's arms are down, idling";
}

}  // namespace
