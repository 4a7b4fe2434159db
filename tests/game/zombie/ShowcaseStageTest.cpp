/*
 * Loads the showcase stage from the content folder and plays 18 seconds of it, checking that its
 * separately configured components act on each other. It looks up the objects by name, then
 * compares them at three moments: right after loading, after 1 second and after 18 seconds.
 * Renaming an object or changing timings in the stage file therefore calls for a matching change
 * here.
 */
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/TextMesh.h"
#include "engine/rig/CameraRig.h"
#include "engine/scene/StageLoader.h"
#include "game/GameComponents.h"
#include "support/Expect.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

#include <filesystem>

using engine::GameObject;

namespace {

// The shipped showcase wires the gauge, the performance and the effects as designed.
TEST(ShowcaseStageTest, GaugePerformanceAndEffectsPlayTogether) {
    testing_support::TestContext context;
    // Has to come before the load, which creates components from the type names in the stage.
    game::RegisterGameComponents();
    // The path is built from the location of the source, so the test doesn't depend on the working
    // directory.
    engine::StageLoadResult result =
        engine::LoadStage(std::filesystem::path(__FILE__).parent_path() /
                          "../../../content/stages/showcase.stage.json");
    ASSERT_TRUE(result.ok()) << result.Report();
    GameObject* gauge = GameObject::Find("Bonus Gauge");
    GameObject* lead = GameObject::Find("Lead Performer");
    GameObject* backup = GameObject::Find("Backup Left");
    auto* music = GameObject::Find("Music")->GetComponent<engine::AudioSource>();
    auto* smoke = GameObject::Find("Smoke Left")->GetComponent<engine::ParticleSystem>();
    auto* floor = GameObject::Find("Dance Floor")->GetComponent<engine::MeshRenderer>();
    auto* fill = GameObject::Find("Fill Light")->GetComponent<engine::Light>();
    auto* brain = GameObject::Find("Main Camera")->GetComponent<engine::CameraBrain>();
    ASSERT_TRUE(gauge && lead && backup && music && smoke && floor && fill && brain);

    // The randomizer hands over its controller before the tempo is matched.
    EXPECT_FLOAT_EQ(backup->GetComponent<engine::Animator>()->GetFloat("DanceMultiplier"),
                    116.0f / 120.0f);
    // Both performers get the same ratio, 116 / 120 = 0.967, though under different parameters. No
    // frame has run yet, so the values must be set by the time loading returns.
    EXPECT_FLOAT_EQ(lead->GetComponent<engine::Animator>()->GetFloat("RunMultiplier"),
                    116.0f / 120.0f);

    context.Simulate(1.0f);
    EXPECT_TRUE(music->isPlaying());
    ASSERT_EQ(gauge->transform()->childCount(), 11);
    // Of the 11 children, index 9 is the last one expected to carry a label, and its text matches
    // its index.
    engine::Transform* lastLabelled = gauge->transform()->GetChild(9);
    EXPECT_EQ(lastLabelled->Find("Label")->gameObject()->GetComponent<engine::TextMesh>()->text(),
              "x 9");
    // The fill shines about 105 degrees away from the sun.
    EXPECT_NEAR(fill->intensity, 0.5675f, 1e-3f);

    // Brings the clock to 18 s, by which time both performers must be dancing and the smoke must
    // be out.
    context.Simulate(17.0f);
    EXPECT_TRUE(
        lead->GetComponent<engine::Animator>()->GetCurrentAnimatorStateInfo(0).IsName("Dance"));
    EXPECT_TRUE(
        backup->GetComponent<engine::Animator>()->GetCurrentAnimatorStateInfo(0).IsName("Dance"));
    EXPECT_GT(smoke->particleCount(), 0);
    EXPECT_NEAR(lead->transform()->eulerAngles().y, 180.0f, 1e-3f);
    // The camera has arrived: it stands behind and above the travel's destination.
    testing_support::ExpectNear(brain->pose().position, {9.0f, 3.4f, 2.5f}, 1e-3f);
    // The floor must have left this grey, and the fill light must carry exactly the same colour in
    // the same frame.
    EXPECT_NE(floor->sharedMaterial()->color(), engine::Color(0.9f, 0.9f, 0.9f, 1.0f));
    EXPECT_EQ(fill->color, floor->sharedMaterial()->color());
}

}  // namespace
