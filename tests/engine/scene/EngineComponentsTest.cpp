/*
 * Checks that stages written as JSON come out of the loader as the assets, components and runtime
 * settings they describe, and that faulty stages are refused with a precise diagnostic. The tests
 * share a fixture that registers the engine's components and fills a temporary content folder,
 * from which sound recipes and images are read during loading. One group loads a common stage file
 * and compares what was built with expected values; others feed inline JSON to the loader or
 * linter, and two of those also run the physics. Gravity, layers, screen size and content folder
 * are process-wide, so setup and teardown order matters.
 */
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Time.h"
#include "engine/geometry/Mesh.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/path/Path.h"
#include "engine/path/RoadMesh.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PngCodec.h"
#include "engine/render/Screen.h"
#include "engine/render/Shader.h"
#include "engine/render/TextMesh.h"
#include "engine/render/Texture2D.h"
#include "engine/rig/CameraRig.h"
#include "engine/scene/EngineComponents.h"
#include "engine/scene/Instantiate.h"
#include "engine/scene/StageLinter.h"
#include "engine/scene/StageLoader.h"
#include "engine/store/ContentFolder.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdlib>
#include <fstream>
#include <string>

using engine::GameObject;
using engine::StageLoadResult;
using engine::Vec2;
using engine::Vec3;

namespace {

// Stage files are found next to this source through the path the compiler recorded in __FILE__, so
// the source tree has to be present at that path when the test runs.
std::filesystem::path Fixture(const char* name) {
    return std::filesystem::path(__FILE__).parent_path() / name;
}

// Missing parent folders are created first, since an ofstream creates a file but not its
// directory. The stream is a temporary that closes at the end of the statement, so the bytes are
// on disk before a later line reads them. Binary mode keeps PNG bytes from being altered by
// newline translation.
void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// A content folder of the test's own, holding what the fixture stage names.
class EngineComponentsTest : public ::testing::Test {
protected:
    // Registration comes first because the loader has to know the component types that a stage
    // names. The content folder is announced to the engine last, once the files in it are
    // complete.
    void SetUp() override {
        engine::RegisterEngineComponents();
        // The process id in the name keeps test processes that run at the same time from writing
        // into or deleting each other's folder.
        content_ = std::filesystem::temp_directory_path() /
                   ("runner-content-" + std::to_string(::getpid()));
        // Process ids are reused, so a run that ended without its teardown may have left files
        // under this very name. They are removed so that a test cannot pass on stale content.
        std::filesystem::remove_all(content_);
        // The rate of 11025 is what the asset test later expects from the "Hit" clip; it differs
        // from the 8000 of "Beep", so the two sources cannot be mistaken for each other.
        WriteFile(
            content_ / "sounds/hit.json",
            R"({"sampleRate": 11025, "notes": [{"at": 0, "wave": "noise", "duration": 0.1}]})");
        // Two pixels wide, one high: red on the left, blue and half transparent on the right.
        const std::vector<std::uint8_t> rgba{255, 0, 0, 255, 0, 0, 255, 128};
        std::vector<std::uint8_t> png;
        std::string reason;
        // Two pixels by one, at four bytes each, match the eight bytes above. A failed assertion
        // here ends setup, and GoogleTest then skips the test body but still runs TearDown.
        ASSERT_TRUE(engine::png::Encode(2, 1, rgba, true, png, reason)) << reason;
        // Building the string from an iterator pair keeps the zero bytes that a PNG contains;
        // building it from a plain character pointer would stop at the first of them.
        WriteFile(content_ / "textures/dot.png", std::string(png.begin(), png.end()));
        engine::SetContentFolder(content_);
    }
    // Undoes the process-wide changes of a test: the empty path clears the content folder setting,
    // and the screen loses the size a stage gave it. Clearing the setting before the folder is
    // deleted means the engine is not left pointing at a path that is gone.
    void TearDown() override {
        engine::SetContentFolder({});
        engine::Screen::Reset();
        std::filesystem::remove_all(content_);
    }

    // Uses EXPECT because GoogleTest's ASSERT macros return without a value and so cannot be used
    // in a function that returns one. A failed load therefore comes back to the caller, which is
    // why the tests assert ok() again before they look inside the result.
    StageLoadResult LoadFixture() {
        StageLoadResult result = engine::LoadStage(Fixture("engine-components.stage.json"));
        EXPECT_TRUE(result.ok()) << result.Report();
        return result;
    }
    // Searches the top-level objects only and returns the first with the given name, skipping
    // empty references. A missing name is recorded as a failure, but the test goes on with a null
    // pointer, so a caller must assert on it to stop there. The pointer is borrowed from the
    // result, which the tests keep in scope while they use it.
    GameObject* Root(const StageLoadResult& result, std::string_view name) {
        for (const auto& root : result.roots) {
            if (root && root->name() == name) {
                return root.get();
            }
        }
        ADD_FAILURE() << "no root " << name;
        return nullptr;
    }

    // Set in SetUp and deleted with its contents in TearDown, so whatever a test creates beneath
    // it needs no cleanup of its own.
    std::filesystem::path content_;
    // Supplies the stepping that tests use to run the engine. As a fixture member it is
    // constructed before SetUp and destroyed after TearDown, and each test gets a fresh one.
    testing_support::TestContext context;
};

// Goes through the asset kinds in turn. FindAsset yields a general asset pointer, and dynamic_cast
// turns both a missing asset and one of the wrong kind into null, so each ASSERT_NE covers the two
// cases before the pointer is used.
TEST_F(EngineComponentsTest, EveryAssetKindArrivesFromTheFixture) {
    StageLoadResult result = LoadFixture();
    ASSERT_TRUE(result.ok());

    auto* checker = dynamic_cast<engine::Texture2D*>(result.FindAsset("Checker"));
    ASSERT_NE(checker, nullptr);
    EXPECT_EQ(checker->width(), 2);
    EXPECT_EQ(checker->height(), 3);
    EXPECT_EQ(checker->filterMode(), engine::FilterMode::Point);
    // The alpha is written as 128 / 255, about 0.502, because colours given as bytes are scaled by
    // 255; a literal 0.5 would not compare equal.
    EXPECT_EQ(checker->DevicePixel(1, 2), engine::Color(1.0f, 0.0f, 0.0f, 128 / 255.0f));

    auto* dot = dynamic_cast<engine::Texture2D*>(result.FindAsset("Dot"));
    ASSERT_NE(dot, nullptr);
    EXPECT_EQ(dot->width(), 2);
    EXPECT_EQ(dot->height(), 1);
    EXPECT_EQ(dot->DevicePixel(0, 0), engine::Color::Red());
    // This is the second pixel written by SetUp, bytes 0, 0, 255, 128, so the check covers the way
    // from PNG encoding through the file to the loaded texture, alpha included.
    EXPECT_EQ(dot->DevicePixel(1, 0), engine::Color(0.0f, 0.0f, 1.0f, 128 / 255.0f));

    auto* markings = dynamic_cast<engine::Texture2D*>(result.FindAsset("Markings"));
    ASSERT_NE(markings, nullptr);
    EXPECT_EQ(markings->width(), 32);
    EXPECT_EQ(markings->height(), 32);
    EXPECT_EQ(markings->filterMode(), engine::FilterMode::Trilinear);
    // Two pixels are sampled from the generated 32 by 32 road pattern: a corner, which lies on the
    // kerb, and one inside a lane. Changing the pattern's proportions can move a line onto (12, 4)
    // and break the second check without any colour being wrong.
    EXPECT_EQ(markings->DevicePixel(0, 0), engine::Color::Green()) << "the kerb's given colour";
    EXPECT_EQ(markings->DevicePixel(12, 4), engine::Color(0, 0, 128 / 255.0f, 1))
        << "the given surface, between the edge line and the mark parting the two lanes";

    auto* material = dynamic_cast<engine::Material*>(result.FindAsset("RoadMat"));
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->shader(), engine::Shader::Find("Unlit/Texture"));
    EXPECT_EQ(material->color(), engine::Color(0.5f, 0.5f, 0.5f, 1.0f));
    EXPECT_EQ(material->GetColor("_BaseColor"), engine::Color::Green());
    EXPECT_FLOAT_EQ(material->GetFloat("_Glossiness"), 0.25f);
    // Compares pointers, not contents: the material has to refer to the very texture found above
    // under its asset name, not to an equal copy.
    EXPECT_EQ(material->mainTexture(), checker);
    EXPECT_EQ(material->GetTexture("_Mask"), dot);
    EXPECT_EQ(material->mainTextureScale(), Vec2(1, 4));
    EXPECT_EQ(material->mainTextureOffset(), Vec2(0.5f, 0));
    EXPECT_EQ(material->hideFlags(), engine::HideFlags::DontSave);
    // A second material with another shader, colour and hide flags shows that settings do not
    // spill over from one material to the next.
    auto* plain = dynamic_cast<engine::Material*>(result.FindAsset("TrackMat"));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->shader(), engine::Shader::Standard());
    EXPECT_EQ(plain->color(), engine::Color::White());
    EXPECT_EQ(plain->hideFlags(), engine::HideFlags::None);

    auto* slab = dynamic_cast<engine::Mesh*>(result.FindAsset("Slab"));
    ASSERT_NE(slab, nullptr);
    EXPECT_EQ(slab->bounds().size(), Vec3(2, 1, 3));
    // Normals are stored per vertex, so the two lists must have equal length; the values
    // themselves are checked on the simpler triangle below.
    EXPECT_EQ(slab->normals().size(), slab->vertices().size());

    auto* tri = dynamic_cast<engine::Mesh*>(result.FindAsset("Tri"));
    ASSERT_NE(tri, nullptr);
    EXPECT_EQ(tri->triangles(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(tri->uvs()[1], Vec2(0, 1));
    // The count is asserted first because the next line reads element 0, and an empty list would
    // make that access undefined.
    ASSERT_EQ(tri->normals().size(), 3u) << "left out, normals are computed";
    // A y of about 1 means the computed normal points straight up, which also fixes the winding of
    // 0, 1, 2: the opposite order would give about -1. The tolerance allows for rounding in the
    // normalisation.
    EXPECT_NEAR(tri->normals()[0].y, 1.0f, 1e-5f);

    auto* beep = dynamic_cast<engine::AudioClip*>(result.FindAsset("Beep"));
    ASSERT_NE(beep, nullptr);
    EXPECT_EQ(beep->frequency(), 8000);
    EXPECT_GT(beep->sampleCount(), 0);
    auto* hit = dynamic_cast<engine::AudioClip*>(result.FindAsset("Hit"));
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->frequency(), 11025) << "read from the content folder's sounds/hit.json";
}

// Walks through the fixture's objects and compares component fields with the values expected from
// the stage. Objects fetched early serve again later: the ball's body is what the limb's joint
// must connect to, and the walker is what the chase camera must follow. At the end one step is run
// for the road mesh, which does not exist until Start.
TEST_F(EngineComponentsTest, EveryComponentFieldArrivesFromTheFixture) {
    StageLoadResult result = LoadFixture();
    ASSERT_TRUE(result.ok());
    // Kept for three later comparisons: the road's renderer, the label's text and the underside of
    // the track must share this one material instance.
    auto* material = dynamic_cast<engine::Material*>(result.FindAsset("RoadMat"));

    GameObject* road = Root(result, "Road");
    ASSERT_NE(road, nullptr);
    auto* box = road->GetComponent<engine::BoxCollider>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->center(), Vec3(0, -0.5f, 0));
    EXPECT_EQ(box->size(), Vec3(10, 1, 10));
    EXPECT_FALSE(box->isTrigger());
    EXPECT_EQ(road->GetComponent<engine::MeshFilter>()->sharedMesh(), result.FindAsset("Slab"));
    auto* renderer = road->GetComponent<engine::MeshRenderer>();
    EXPECT_FALSE(renderer->enabled());
    EXPECT_EQ(renderer->sharedMaterial(), material);
    // Two flags are combined, so a loader that kept just the first or the last name of the list
    // would fail here.
    EXPECT_EQ(renderer->hideFlags(),
              engine::HideFlags::HideInHierarchy | engine::HideFlags::NotEditable);

    GameObject* ball = Root(result, "Ball");
    ASSERT_NE(ball, nullptr);
    auto* sphere = ball->GetComponent<engine::SphereCollider>();
    EXPECT_EQ(sphere->center(), Vec3(0, 0.1f, 0));
    EXPECT_FLOAT_EQ(sphere->radius(), 0.25f);
    EXPECT_TRUE(sphere->isTrigger());
    auto* body = ball->GetComponent<engine::Rigidbody>();
    EXPECT_FLOAT_EQ(body->mass(), 2.0f);
    EXPECT_FLOAT_EQ(body->drag(), 0.1f);
    EXPECT_FLOAT_EQ(body->angularDrag(), 0.2f);
    EXPECT_FALSE(body->isKinematic());
    EXPECT_FALSE(body->useGravity());
    using C = engine::RigidbodyConstraints;
    EXPECT_EQ(body->constraints(), C::FreezeRotation | C::FreezePositionX);
    EXPECT_EQ(body->interpolation(), engine::RigidbodyInterpolation::Interpolate);
    EXPECT_EQ(body->collisionDetectionMode(), engine::CollisionDetectionMode::ContinuousDynamic);
    auto* source = ball->GetComponent<engine::AudioSource>();
    EXPECT_EQ(source->clip.get(), result.FindAsset("Beep"));
    EXPECT_FLOAT_EQ(source->volume, 0.5f);
    EXPECT_FLOAT_EQ(source->pitch, 1.5f);
    EXPECT_TRUE(source->loop);
    EXPECT_FALSE(source->playOnAwake);
    auto* particles = ball->GetComponent<engine::ParticleSystem>();
    // Start values are ranges. Lifetime has two different ends, 1 and 2, while speed has 3 at
    // both, which is how a single fixed value is held. Exact comparison works because 0.5, 1, 2
    // and 3 have exact float representations.
    EXPECT_EQ(particles->startLifetime.min, 1.0f);
    EXPECT_EQ(particles->startLifetime.max, 2.0f);
    EXPECT_EQ(particles->startSpeed.min, 3.0f);
    EXPECT_EQ(particles->startSpeed.max, 3.0f);
    EXPECT_EQ(particles->startSize.min, 0.5f);
    EXPECT_EQ(particles->startSize.max, 1.0f);
    EXPECT_EQ(particles->startColor, engine::Vec4(1, 0, 0, 1));
    EXPECT_FLOAT_EQ(particles->gravityModifier, 0.5f);
    EXPECT_FLOAT_EQ(particles->duration, 2.0f);
    EXPECT_FALSE(particles->looping);
    EXPECT_FALSE(particles->playOnAwake);
    EXPECT_FALSE(particles->emissionEnabled);
    EXPECT_FLOAT_EQ(particles->rateOverTime, 4.0f);
    EXPECT_EQ(particles->maxParticles, 50);
    EXPECT_EQ(particles->randomSeed, 7u);

    GameObject* limb = Root(result, "Limb");
    ASSERT_NE(limb, nullptr);
    auto* capsule = limb->GetComponent<engine::CapsuleCollider>();
    EXPECT_EQ(capsule->center(), Vec3(0, 0.1f, 0));
    EXPECT_FLOAT_EQ(capsule->radius(), 0.2f);
    EXPECT_FLOAT_EQ(capsule->height(), 1.0f);
    EXPECT_EQ(capsule->direction(), 2);
    EXPECT_TRUE(limb->GetComponent<engine::Rigidbody>()->isKinematic());
    auto* joint = limb->GetComponent<engine::CharacterJoint>();
    // The joint and the body sit on different root objects, so this shows that a reference is
    // resolved across the stage to the live component.
    EXPECT_EQ(joint->connectedBody(), body);
    EXPECT_EQ(joint->anchor(), Vec3(0, 0.5f, 0));
    EXPECT_EQ(joint->axis(), Vec3(0, 0, 1));
    EXPECT_EQ(joint->swingAxis(), Vec3(1, 0, 0));
    EXPECT_FLOAT_EQ(joint->lowTwistLimit(), -10.0f);
    EXPECT_FLOAT_EQ(joint->highTwistLimit(), 30.0f);
    EXPECT_FLOAT_EQ(joint->swing1Limit(), 20.0f);
    EXPECT_FLOAT_EQ(joint->swing2Limit(), 25.0f);
    EXPECT_TRUE(joint->enableCollision());

    GameObject* walker = Root(result, "Walker");
    ASSERT_NE(walker, nullptr);
    auto* controller = walker->GetComponent<engine::CharacterController>();
    EXPECT_FLOAT_EQ(controller->radius(), 0.3f);
    EXPECT_FLOAT_EQ(controller->height(), 1.8f);
    EXPECT_EQ(controller->center(), Vec3(0, 0.9f, 0));
    EXPECT_FLOAT_EQ(controller->slopeLimit, 30.0f);
    EXPECT_FLOAT_EQ(controller->stepOffset, 0.2f);
    EXPECT_FLOAT_EQ(controller->skinWidth, 0.05f);
    EXPECT_FLOAT_EQ(controller->minMoveDistance, 0.01f);

    auto* ramp = Root(result, "Ramp")->GetComponent<engine::MeshCollider>();
    EXPECT_EQ(ramp->sharedMesh(), result.FindAsset("Tri"));
    EXPECT_TRUE(ramp->isTrigger());

    GameObject* cameraObject = Root(result, "Main Camera");
    ASSERT_NE(cameraObject, nullptr);
    auto* camera = cameraObject->GetComponent<engine::Camera>();
    // The main camera is looked up statically, without reference to this result, so the check also
    // requires that no other camera is taken for the main one at this moment.
    EXPECT_EQ(engine::Camera::main(), camera) << "tagged MainCamera";
    EXPECT_FLOAT_EQ(camera->fieldOfView, 50.0f);
    EXPECT_FLOAT_EQ(camera->nearClipPlane, 0.1f);
    EXPECT_FLOAT_EQ(camera->farClipPlane, 200.0f);
    EXPECT_FLOAT_EQ(camera->rect.width, 0.5f);
    EXPECT_FLOAT_EQ(camera->rect.height, 1.0f);
    EXPECT_EQ(camera->depthTextureMode,
              engine::DepthTextureMode::Depth | engine::DepthTextureMode::DepthNormals);
    EXPECT_EQ(camera->cullingMask, 255);
    EXPECT_FLOAT_EQ(camera->depth, 1.0f);
    // Byte values 16, 32 and 48 are divided by 255 just as in the texture checks, so that the
    // exact comparison holds.
    EXPECT_EQ(camera->backgroundColor, engine::Color(16 / 255.0f, 32 / 255.0f, 48 / 255.0f, 1));
    EXPECT_EQ(camera->clearFlags, engine::Camera::ClearFlags::Skybox);
    EXPECT_EQ(camera->skyTopColor, engine::Color::Blue());
    EXPECT_EQ(camera->skyHorizonColor, engine::Color::White());
    EXPECT_TRUE(camera->fog);
    EXPECT_FLOAT_EQ(camera->fogStartDistance, 20.0f);
    EXPECT_FLOAT_EQ(camera->fogEndDistance, 90.0f);
    auto* brain = cameraObject->GetComponent<engine::CameraBrain>();
    EXPECT_EQ(brain->defaultBlend.style, engine::CameraBrain::BlendStyle::Linear);
    EXPECT_FLOAT_EQ(brain->defaultBlend.time, 0.5f);

    auto* chase = Root(result, "Chase")->GetComponent<engine::VirtualCamera>();
    EXPECT_EQ(chase->priority, 20);
    // Follow and look-at targets are held as transforms, so the walker's transform is the expected
    // value and not the object itself.
    EXPECT_EQ(chase->follow.get(), walker->transform());
    EXPECT_EQ(chase->followOffset, Vec3(0, 2, -5));
    EXPECT_EQ(chase->followOffsetSpace, engine::VirtualCamera::OffsetSpace::Target);
    EXPECT_EQ(chase->lookAt.get(), walker->transform());
    EXPECT_EQ(chase->lookAtOffset, Vec3(0, 1, 0));
    EXPECT_FLOAT_EQ(chase->fieldOfView, 40.0f);

    auto* light = Root(result, "Sun")->GetComponent<engine::Light>();
    EXPECT_EQ(light->type, engine::Light::Type::Point);
    EXPECT_EQ(light->color, engine::Color(1, 0.9f, 0.8f, 1));
    EXPECT_FLOAT_EQ(light->intensity, 2.0f);
    EXPECT_FLOAT_EQ(light->range, 15.0f);
    EXPECT_FLOAT_EQ(light->spotAngle, 45.0f);

    auto* text = Root(result, "Label")->GetComponent<engine::TextMesh>();
    EXPECT_EQ(text->text(), "Hello");
    EXPECT_FLOAT_EQ(text->characterSize, 0.1f);
    EXPECT_EQ(text->fontSize, 32);
    EXPECT_FLOAT_EQ(text->lineSpacing, 1.2f);
    EXPECT_EQ(text->color, engine::Color(1, 1, 0, 1));
    EXPECT_EQ(text->anchor, engine::TextAnchor::MiddleCenter);
    EXPECT_EQ(text->alignment, engine::TextAlignment::Center);
    EXPECT_EQ(text->sharedMaterial(), material);

    GameObject* track = Root(result, "Track");
    ASSERT_NE(track, nullptr);
    auto* path = track->GetComponent<engine::PathCreator>();
    // Anchors are compared as a whole list, so their order and count are checked along with their
    // positions.
    EXPECT_EQ(path->bezierPath().anchors(), (std::vector<Vec3>{{0, 0, 0}, {0, 0, 10}, {5, 0, 20}}));
    EXPECT_TRUE(path->isClosed());
    EXPECT_FLOAT_EQ(path->spacing(), 0.25f);
    auto* roadMesh = track->GetComponent<engine::RoadMeshCreator>();
    EXPECT_EQ(roadMesh->pathCreator.get(), path);
    EXPECT_FLOAT_EQ(roadMesh->roadWidth, 3.0f);
    EXPECT_FLOAT_EQ(roadMesh->thickness, 0.3f);
    EXPECT_TRUE(roadMesh->flattenSurface);
    EXPECT_EQ(roadMesh->roadMaterial.get(), result.FindAsset("TrackMat"));
    EXPECT_EQ(roadMesh->undersideMaterial.get(), material);
    EXPECT_FLOAT_EQ(roadMesh->textureTiling, 8.0f);
    EXPECT_FLOAT_EQ(roadMesh->textureTileLength, 4.0f);
    // Stepping is left until the loaded fields have been checked, because it runs component code
    // that may change state. The road mesh is generated in Start, which loading alone does not
    // run.
    context.Step();
    // Stops the test on a null mesh, since the next line dereferences it.
    ASSERT_NE(roadMesh->roadMesh(), nullptr) << "the registered road builds at Start";
    EXPECT_GT(roadMesh->roadMesh()->triangleCount(), 0);
}

// Loading sets fields from JSON, while Instantiate has to carry them from one live object to
// another. The fields chosen are less plain than a single number: combined flags, members nested
// in a rectangle, range or blend, values behind accessors, and a path's anchor list.
TEST_F(EngineComponentsTest, FlagSetsAndComputedFieldsSurviveACopy) {
    StageLoadResult result = LoadFixture();
    ASSERT_TRUE(result.ok());
    GameObject* ball = engine::Instantiate(*Root(result, "Ball"));
    GameObject* camera = engine::Instantiate(*Root(result, "Main Camera"));
    GameObject* road = engine::Instantiate(*Root(result, "Road"));
    GameObject* track = engine::Instantiate(*Root(result, "Track"));
    // One assertion covers the four copies, as each is dereferenced below.
    ASSERT_TRUE(ball && camera && road && track);
    using C = engine::RigidbodyConstraints;
    EXPECT_EQ(ball->GetComponent<engine::Rigidbody>()->constraints(),
              C::FreezeRotation | C::FreezePositionX);
    EXPECT_EQ(camera->GetComponent<engine::Camera>()->depthTextureMode,
              engine::DepthTextureMode::Depth | engine::DepthTextureMode::DepthNormals);
    EXPECT_FLOAT_EQ(camera->GetComponent<engine::Camera>()->rect.width, 0.5f);
    EXPECT_EQ(road->GetComponent<engine::MeshRenderer>()->hideFlags(),
              engine::HideFlags::HideInHierarchy | engine::HideFlags::NotEditable);
    EXPECT_EQ(ball->GetComponent<engine::ParticleSystem>()->startLifetime.max, 2.0f);
    EXPECT_EQ(camera->GetComponent<engine::CameraBrain>()->defaultBlend.style,
              engine::CameraBrain::BlendStyle::Linear);
    // Both the closed flag and the number of anchors are checked, as a copied component with an
    // empty path would still be found by GetComponent.
    auto* path = track->GetComponent<engine::PathCreator>();
    EXPECT_TRUE(path->isClosed());
    EXPECT_EQ(path->bezierPath().anchors().size(), 3u);
}

// Runs three loads in a fixed order against the same process-wide settings: a broken stage that
// must change nothing, the fixture that must change them, and a file without settings that must
// leave the fixture's values in place.
TEST_F(EngineComponentsTest, SettingsApplyToTheRuntimeOnlyWhenTheStageBuilds) {
    // The settings block is valid and the sole fault is the unknown component type, so the load
    // fails because of an object. Settings applied before the objects had been checked would show
    // up in the next expectations.
    StageLoadResult broken = engine::LoadStageFromText(
        R"({"settings": {"gravity": [0, -1, 0], "fixedStep": 0.5, "layers": {"8": "Road"},
            "screenWidth": 100, "screenHeight": 200},
            "objects": [{"components": [{"type": "NoSuchType"}]}]})",
        "broken.stage");
    ASSERT_FALSE(broken.ok());
    // Gravity of -9.81 and a step of 0.02 are the values in force before the load, and differ from
    // the -1 and 0.5 the broken stage asks for.
    EXPECT_EQ(engine::Physics::gravity(), Vec3(0, -9.81f, 0));
    EXPECT_FLOAT_EQ(engine::Time::fixedDeltaTime(), 0.02f);
    // A result of -1 means that no layer has this name, so the layer table was not touched either.
    EXPECT_EQ(engine::Physics::NameToLayer("Road"), -1);

    StageLoadResult result = LoadFixture();
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(engine::Physics::gravity(), Vec3(0, -20, 0));
    EXPECT_FLOAT_EQ(engine::Time::fixedDeltaTime(), 0.01f);
    EXPECT_EQ(engine::Physics::NameToLayer("Road"), 8);
    EXPECT_EQ(engine::Physics::NameToLayer("Character"), 9);
    EXPECT_EQ(engine::Physics::LayerToName(0), "Default");
    EXPECT_EQ(engine::Physics::LayerToName(2), "Ignore Raycast") << "unnamed layers keep theirs";
    EXPECT_EQ(engine::Screen::width(), 720);
    EXPECT_EQ(engine::Screen::height(), 1280);

    // A file without settings (shared templates) leaves the running stage's world alone.
    StageLoadResult templates = engine::LoadStageFromText(
        R"({"templates": [{"name": "Crate", "components": [{"type": "BoxCollider"}]}]})",
        "templates.stage");
    ASSERT_TRUE(templates.ok()) << templates.Report();
    // The expected numbers are those of the fixture, not the initial ones. That separates settings
    // left alone from settings put back to their defaults: a reset would give a step of 0.02 here
    // instead of 0.01.
    EXPECT_EQ(engine::Physics::gravity(), Vec3(0, -20, 0));
    EXPECT_FLOAT_EQ(engine::Time::fixedDeltaTime(), 0.01f);
    EXPECT_EQ(engine::Screen::width(), 720);
}

// Shows that components created by the loader take part in the simulation. The box is centred at y
// -0.5 and is 1 high, so its top lies at 0, and a ball of radius 0.5 comes to rest with its centre
// at 0.5.
TEST_F(EngineComponentsTest, RegisteredBodiesSimulate) {
    StageLoadResult result = engine::LoadStageFromText(
        R"({"settings": {"layers": {"8": "Road"}}, "objects": [
            {"name": "Road", "layer": "Road", "components": [
              {"type": "BoxCollider", "center": [0, -0.5, 0], "size": [10, 1, 10]}]},
            {"name": "Ball", "position": [0, 3, 0], "components": [
              {"type": "SphereCollider", "radius": 0.5}, {"type": "Rigidbody"}]}]})",
        "drop.stage");
    ASSERT_TRUE(result.ok()) << result.Report();
    // Roots keep the order of the stage's "objects" list, so index 1 is the ball.
    GameObject* ball = result.roots[1].get();
    // From a height of 3 the ball has 2.5 to fall, about 0.7 seconds at a gravity of 9.81. Three
    // seconds leave time for it to settle, which the velocity check relies on.
    context.Simulate(3.0f);
    EXPECT_NEAR(ball->transform()->position().y, 0.5f, 0.05f) << "rests on the road";
    EXPECT_NEAR(ball->GetComponent<engine::Rigidbody>()->velocity().y, 0.0f, 0.05f);
}

// Drops the same ball twice in one process, first with the layer pair ignored and then without
// mention of it, to show that the ignored pair ends with the stage that named it.
TEST_F(EngineComponentsTest, IgnoredLayerPairsHoldForTheStageThatNamesThemOnly) {
    // The ball falls onto the road; the first stage tells their layers never to meet.
    auto drop = [this](const char* ignored) {
        const std::string text =
            std::string(R"({"settings": {"layers": {"8": "Road"},)") + ignored + R"(}, "objects": [
            {"name": "Road", "layer": "Road", "components": [
              {"type": "BoxCollider", "center": [0, -0.5, 0], "size": [10, 1, 10]}]},
            {"name": "Ball", "layer": 9, "position": [0, 3, 0], "components": [
              {"type": "SphereCollider", "radius": 0.5}, {"type": "Rigidbody"}]}]})";
        // The argument is spliced in as a further member of "settings", directly after a comma. It
        // must therefore be a complete key and value; an empty string would leave a trailing
        // comma, which is not valid JSON.
        StageLoadResult result = engine::LoadStageFromText(text, "drop.stage");
        EXPECT_TRUE(result.ok()) << result.Report();
        // In 1.5 seconds of free fall the ball drops about 11 units, from 3 to roughly -8, far
        // below the limit of -1. With the road in its way it lands after about 0.7 seconds and has
        // time left to come to rest.
        context.Simulate(1.5f);
        const float height = result.roots[1]->transform()->position().y;
        // The height is read before this loop, as the ball goes with the rest. Without the removal
        // the first road and ball would still be in the world when the second stage is simulated.
        for (const engine::Ref<GameObject>& root : result.roots) {
            root->DestroyImmediate();
        }
        return height;
    };
    // The pair mixes a layer name with a number, so both ways of naming a layer are covered; the
    // ball's layer 9 has no name in this stage.
    EXPECT_LT(drop(R"("ignoreLayerCollisions": [["Road", 9]])"), -1.0f) << "falls through";
    // The stage gives the pair as Road, which is 8, and then 9, while the query asks for 9 and 8:
    // the order of the two layers must not matter.
    EXPECT_TRUE(engine::Physics::GetIgnoreLayerCollision(9, 8));
    // This stage sets a fixed step merely to have something valid to splice in. What counts is
    // that it has settings yet lists no ignored pairs, which must clear the earlier one.
    EXPECT_NEAR(drop(R"("fixedStep": 0.02)"), 0.5f, 0.05f) << "the next stage's road holds it";
    EXPECT_FALSE(engine::Physics::GetIgnoreLayerCollision(8, 9));
}

// Four objects lie on the Road layer and two of them break a rule: "Bare" has a parent but no
// collider, and "Loose" has a collider but no parent. "Boxed" and "Meshed" must raise nothing,
// which shows that box and mesh colliders both count.
TEST_F(EngineComponentsTest, RoadObjectsNeedAColliderAndAParentSection) {
    // The mesh asset stands after the objects that use it. Objects may refer to assets placed
    // later in the text, unlike assets referring to one another, as the "DanglingTexture" case
    // below shows.
    constexpr const char* kStage = R"({"settings": {"layers": {"8": "Road"}}, "objects": [
        {"name": "Section", "children": [
          {"name": "Bare", "layer": "Road", "components": [{"type": "MeshRenderer"}]},
          {"name": "Boxed", "layer": "Road", "components": [{"type": "BoxCollider"}]},
          {"name": "Meshed", "layer": "Road", "components": [{"type": "MeshCollider",
            "sharedMesh": {"asset": "Slab"}}]}]},
        {"name": "Loose", "layer": "Road", "components": [{"type": "BoxCollider"}]}],
        "assets": [{"type": "mesh", "name": "Slab", "primitive": "plane"}]})";
    engine::LintReport report = engine::LintStageText(kStage, "road.stage");
    // Asserted because the lines below index the list. The exact count also proves that the two
    // correct objects were not reported.
    ASSERT_EQ(report.diagnostics.size(), 2u) << report.Format();
    EXPECT_EQ(report.diagnostics[0].severity, engine::Severity::Warning);
    EXPECT_EQ(report.diagnostics[0].objectPath, "Section/Bare");
    // Looks for a fragment of the message, so the rest of the wording can change without breaking
    // the test.
    EXPECT_NE(report.diagnostics[0].message.find("without a collider"), std::string::npos);
    EXPECT_EQ(report.diagnostics[1].objectPath, "Loose");
    EXPECT_NE(report.diagnostics[1].message.find("without a parent section"), std::string::npos);
}

// One faulty stage with the diagnostic it must produce. The pointers refer to string literals,
// which live as long as the program, so cases can be copied freely by GoogleTest.
struct AssetErrorCase {
    // Becomes part of the generated test's name, so it must be unique in the suite and hold
    // letters and digits, without spaces or dashes.
    const char* name;
    // The whole stage as JSON text. It should contain a single fault, because the test accepts
    // exactly one diagnostic.
    const char* stage;
    // Compared in full. Positions count from 0: in "TextureOfAnotherKind" the mesh is asset 0 and
    // the material asset 1, giving "/assets/1/textures/_MainTex/asset". With three vertices the
    // valid indices are 0 to 2, so in triangles [0, 1, 3] the 3 is at fault and the path ends in
    // "/triangles/2". Where keys conflict or are missing, the path may stop at the asset itself.
    const char* jsonPath;
    // A fragment that must occur somewhere in the message, not the full text.
    const char* message;
};

// Builds on the component fixture because several cases need its content folder: some name the PNG
// or the recipe written by SetUp, and others need a root for their paths to leave.
class AssetErrorTest : public EngineComponentsTest,
                       public ::testing::WithParamInterface<AssetErrorCase> {};

// A failed load has to be complete in its failure: no roots, no assets left behind, and one
// diagnostic that points at the offending place.
TEST_P(AssetErrorTest, NamesTheJsonPathAndBuildsNothing) {
    const AssetErrorCase& error = GetParam();
    // Taken before the load because the count is process-wide; comparing it with the later value
    // works even when other assets are alive.
    const std::size_t assetsBefore = engine::DataAssets::Count();
    StageLoadResult result = engine::LoadStageFromText(error.stage, "assets.stage");
    ASSERT_FALSE(result.ok());
    EXPECT_TRUE(result.roots.empty());
    EXPECT_EQ(engine::DataAssets::Count(), assetsBefore);
    // Exactly one diagnostic is required, so a fault that sets off follow-up errors fails here. It
    // also guards the access to element 0.
    ASSERT_EQ(result.diagnostics.size(), 1u) << result.Report();
    EXPECT_EQ(result.diagnostics[0].jsonPath, error.jsonPath) << result.Report();
    EXPECT_NE(result.diagnostics[0].message.find(error.message), std::string::npos)
        << result.diagnostics[0].message;
}

// Each stage has one object, so that a stage that builds by mistake is seen.
#define ASSET_STAGE(assets) R"({"objects": [{"name": "A"}], "assets": [)" assets "]}"

// ASSET_STAGE joins neighbouring string literals, so its argument has to be a literal; commas
// within the raw string do not split the macro's arguments. Several cases sit close to a limit: a
// radius of 0 where more than 0 is needed, or 7 lanes where 6 is the most. "DanglingTexture" names
// an asset that does exist but comes later, so the order of assets matters. In
// "RecipePathClimbsOut" the first ".." only cancels "sounds" and the second leaves the content
// folder. The closing lambda names each test after its case.
INSTANTIATE_TEST_SUITE_P(
    Kinds, AssetErrorTest,
    ::testing::Values(
        AssetErrorCase{"UnknownShader",
                       ASSET_STAGE(R"({"type": "material", "name": "M", "shader": "Toon"})"),
                       "/assets/0/shader", "unknown shader 'Toon'"},
        AssetErrorCase{"DanglingTexture", ASSET_STAGE(R"({"type": "material", "name": "M",
                                       "textures": {"_MainTex": {"asset": "Later"}}},
                                      {"type": "texture", "name": "Later", "color": "#FFFFFFFF",
                                       "width": 1, "height": 1})"),
                       "/assets/0/textures/_MainTex/asset", "no asset 'Later'"},
        AssetErrorCase{"TextureOfAnotherKind",
                       ASSET_STAGE(R"({"type": "mesh", "name": "Q", "primitive": "quad"},
                                      {"type": "material", "name": "M",
                                       "textures": {"_MainTex": {"asset": "Q"}}})"),
                       "/assets/1/textures/_MainTex/asset", "is not a texture"},
        AssetErrorCase{"UnknownHideFlag", ASSET_STAGE(R"({"type": "material", "name": "M",
                                       "hideFlags": ["DontSave", "Hidden"]})"),
                       "/assets/0/hideFlags/1", "unknown HideFlags value 'Hidden'"},
        AssetErrorCase{"UnknownPrimitive",
                       ASSET_STAGE(R"({"type": "mesh", "name": "P", "primitive": "torus"})"),
                       "/assets/0/primitive", "unknown primitive 'torus'"},
        AssetErrorCase{"KeyOfAnotherPrimitive",
                       ASSET_STAGE(R"({"type": "mesh", "name": "P", "primitive": "box",
                                       "radius": 2})"),
                       "/assets/0/radius", "radius"},
        AssetErrorCase{"NonPositiveSize",
                       ASSET_STAGE(R"({"type": "mesh", "name": "P", "primitive": "sphere",
                                       "radius": 0})"),
                       "/assets/0/radius", "must be > 0"},
        AssetErrorCase{"NoGeometry", ASSET_STAGE(R"({"type": "mesh", "name": "E"})"), "/assets/0",
                       "needs a 'primitive' or 'vertices'"},
        AssetErrorCase{"TriangleNamesAMissingVertex", ASSET_STAGE(R"({"type": "mesh", "name": "T",
                                       "vertices": [[0, 0, 0], [1, 0, 0], [0, 1, 0]],
                                       "triangles": [0, 1, 3]})"),
                       "/assets/0/triangles/2", "no vertex 3"},
        AssetErrorCase{"IncompleteTriangle", ASSET_STAGE(R"({"type": "mesh", "name": "T",
                                       "vertices": [[0, 0, 0], [1, 0, 0]],
                                       "triangles": [0, 1]})"),
                       "/assets/0/triangles", "three indices per triangle"},
        AssetErrorCase{"UvsNotOnePerVertex", ASSET_STAGE(R"({"type": "mesh", "name": "T",
                                       "vertices": [[0, 0, 0], [1, 0, 0], [0, 1, 0]],
                                       "uvs": [[0, 0]], "triangles": [0, 1, 2]})"),
                       "/assets/0/uvs", "one per vertex"},
        AssetErrorCase{"RecipePathClimbsOut", ASSET_STAGE(R"({"type": "sound", "name": "S",
                                       "recipe": "sounds/../../secret.json"})"),
                       "/assets/0/recipe", "leaves the content folder"},
        AssetErrorCase{"AbsoluteRecipePath", ASSET_STAGE(R"({"type": "sound", "name": "S",
                                       "recipe": "/etc/hostname"})"),
                       "/assets/0/recipe", "is absolute"},
        AssetErrorCase{"MissingRecipeFile", ASSET_STAGE(R"({"type": "sound", "name": "S",
                                       "recipe": "sounds/none.json"})"),
                       "/assets/0/recipe", "cannot read the recipe"},
        AssetErrorCase{"BrokenInlineRecipe", ASSET_STAGE(R"({"type": "sound", "name": "S",
                                       "recipe": {"notes": [{"wave": "buzz"}]}})"),
                       "/assets/0/recipe", "notes[0].wave"},
        AssetErrorCase{"ImagePathClimbsOut", ASSET_STAGE(R"({"type": "texture", "name": "T",
                                       "file": "../textures/dot.png"})"),
                       "/assets/0/file", "leaves the content folder"},
        AssetErrorCase{"NotAnImage", ASSET_STAGE(R"({"type": "texture", "name": "T",
                                       "file": "sounds/hit.json"})"),
                       "/assets/0/file", "not a usable PNG"},
        AssetErrorCase{"ImageThatIsAFolder", ASSET_STAGE(R"({"type": "texture", "name": "T",
                                       "file": "sounds"})"),
                       "/assets/0/file", "it is a folder, not a file"},
        AssetErrorCase{"RecipeThatIsAFolder", ASSET_STAGE(R"({"type": "sound", "name": "S",
                                       "recipe": "sounds"})"),
                       "/assets/0/recipe", "it is a folder, not a file"},
        AssetErrorCase{"FileAndColour", ASSET_STAGE(R"({"type": "texture", "name": "T",
                                       "file": "textures/dot.png", "color": "#FFFFFFFF"})"),
                       "/assets/0", "one of a 'file', a 'color' or a 'pattern'"},
        AssetErrorCase{"ColourAndPattern", ASSET_STAGE(R"({"type": "texture", "name": "T",
                                       "pattern": "road", "color": "#FFFFFFFF",
                                       "width": 4, "height": 4})"),
                       "/assets/0", "one of a 'file', a 'color' or a 'pattern'"},
        AssetErrorCase{"UnknownPattern", ASSET_STAGE(R"({"type": "texture", "name": "T",
                                       "pattern": "plaid"})"),
                       "/assets/0/pattern", "unknown pattern 'plaid' (one of road, checker"},
        AssetErrorCase{"PatternWithWidth", ASSET_STAGE(R"({"type": "texture", "name": "T",
                                       "pattern": "checker", "width": 16})"),
                       "/assets/0", "its side is 'size'"},
        AssetErrorCase{"PatternKeyWithoutPattern", ASSET_STAGE(R"({"type": "texture", "name": "T",
                                       "file": "textures/dot.png", "lanes": 2})"),
                       "/assets/0/lanes", "belongs to a 'pattern'"},
        AssetErrorCase{"CountOfAnotherPattern", ASSET_STAGE(R"({"type": "texture", "name": "T",
                                       "pattern": "checker", "lanes": 2})"),
                       "/assets/0/lanes", "belongs to the road pattern"},
        AssetErrorCase{"TooManyLanes", ASSET_STAGE(R"({"type": "texture", "name": "T",
                                       "pattern": "road", "lanes": 7})"),
                       "/assets/0/lanes", "must be within 1..6"},
        AssetErrorCase{"PatternTooLarge", ASSET_STAGE(R"({"type": "texture", "name": "T",
                                       "pattern": "stripes", "size": 4096})"),
                       "/assets/0/size", "must be within 8..1024"},
        AssetErrorCase{"ColourOfAnotherPattern", ASSET_STAGE(R"({"type": "texture", "name": "T",
                                       "pattern": "stripes", "colors": {"kerb": "#FF0000FF"}})"),
                       "/assets/0/colors/kerb",
                       "unknown colour 'kerb' of this pattern (one of first, second)"},
        AssetErrorCase{"PatternColourNotAColour",
                       ASSET_STAGE(R"({"type": "texture", "name": "T", "pattern": "road",
                                       "colors": {"line": "white"}})"),
                       "/assets/0/colors/line", "colour"},
        AssetErrorCase{"OversizedSolidTexture",
                       ASSET_STAGE(R"({"type": "texture", "name": "T", "color": [1, 1, 1, 1],
                                       "width": 100000, "height": 1})"),
                       "/assets/0/width", "must be within 1..2048"}),
    [](const auto& info) { return std::string(info.param.name); });

#undef ASSET_STAGE

// The first constraint name is valid and the second is not, so the path must end in index 1, and
// the valid neighbour must not be reported.
TEST_F(EngineComponentsTest, FlagNamesAreCheckedLikeEnumerationValues) {
    StageLoadResult result = engine::LoadStageFromText(
        R"({"objects": [{"name": "A", "components": [
            {"type": "Rigidbody", "constraints": ["FreezePositionY", "Frozen"]}]}]})",
        "flags.stage");
    ASSERT_FALSE(result.ok());
    ASSERT_EQ(result.diagnostics.size(), 1u) << result.Report();
    EXPECT_EQ(result.diagnostics[0].jsonPath, "/objects/0/components/0/constraints/1");
    // The field holds the bare key, without the index of the faulty element; that appears in the
    // JSON path alone.
    EXPECT_EQ(result.diagnostics[0].field, "constraints");
}

// Tries the sources in order of precedence: the explicit setting made by SetUp, then the
// environment variable, and finally the search upwards from a given folder, which is called
// directly.
TEST_F(EngineComponentsTest, ContentFolderComesFromTheSettingTheEnvironmentOrTheExecutable) {
    EXPECT_EQ(engine::ContentFolder(), content_);

    // The setting has to be cleared first, since it takes precedence and would hide the
    // environment variable.
    engine::SetContentFolder({});
    const char* previous = std::getenv("RUNNER_CONTENT_DIR");
    // The value is copied because setenv may invalidate the text that getenv returned. Afterwards
    // the pointer serves just to tell whether the variable was set at all, which an empty string
    // could not show.
    const std::string saved = previous ? previous : "";
    ::setenv("RUNNER_CONTENT_DIR", "/tmp/elsewhere", 1);
    // The folder is not created by this test, so the variable's value is expected back as given.
    // EXPECT rather than ASSERT lets the test go on to restore the variable even when this fails.
    EXPECT_EQ(engine::ContentFolder(), "/tmp/elsewhere");

    // A variable that was unset before is removed again, not set to an empty string, so later
    // tests in this process find the environment as it was.
    if (previous) {
        ::setenv("RUNNER_CONTENT_DIR", saved.c_str(), 1);
    } else {
        ::unsetenv("RUNNER_CONTENT_DIR");
    }

    // From the executable's folder: "content" there or up to three folders above, no further.
    const std::filesystem::path top = content_ / "install";
    // Going up from "c" passes "b" and "a" and reaches "install" at the third step, which is the
    // furthest the search may go.
    const std::filesystem::path deep = top / "a" / "b" / "c";
    // One level deeper, "install" is four steps up, just out of reach.
    const std::filesystem::path tooDeep = deep / "d";
    std::filesystem::create_directories(tooDeep);
    // The folder named "content" sits beside "a", so a search finds it on reaching "install" and
    // at no level below.
    std::filesystem::create_directories(top / "content");
    // The starting folder itself is looked at before any folder above it.
    EXPECT_EQ(engine::FindContentFolderAbove(top), top / "content");
    EXPECT_EQ(engine::FindContentFolderAbove(deep), top / "content");
    // Finding nothing gives an empty optional, not an empty path or an error.
    EXPECT_EQ(engine::FindContentFolderAbove(tooDeep), std::nullopt);
}

}  // namespace
