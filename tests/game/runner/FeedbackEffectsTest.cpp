/*
 * Drives the feedback effects through the events and contacts that set them off, then reads the
 * results from particle counts, playing sounds, body materials and the camera's kick offset. The
 * fixture wires one runner with short sounds and stopped particle systems, so whatever plays or
 * emits was started by the component under test. Coin, power and finish effects are checked right
 * after the call that raises them, with no step between; blinking and fading need simulated time.
 * Tests that raise several effects in a row wait for the earlier ones to end.
 */
#include "game/runner/FeedbackEffects.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Primitives.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/rig/CameraRig.h"
#include "game/character/HumanoidBody.h"
#include "game/core/CharacterPowerManager.h"
#include "game/core/CoinManager.h"
#include "game/core/EventManager.h"
#include "game/core/EventNames.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

#include <vector>

using engine::AudioSource;
using engine::GameObject;
using engine::ParticleSystem;
using engine::Vec3;
using game::FeedbackEffects;

namespace {

// A runner with a two-part body and every effect wired, a chase camera behind it.
class FeedbackEffectsTest : public ::testing::Test {
protected:
    // The runner stays inactive while the effects component gets its bursts and sounds, so it is
    // activated with every field already set. The closing step lets the scene, camera included,
    // run one frame before a test begins.
    FeedbackEffectsTest() {
        GameObject* eye = GameObject::Create("Main Camera");
        eye->SetTag(engine::Camera::kMainCameraTag);
        eye->AddComponent<engine::Camera>();
        brain = eye->AddComponent<engine::CameraBrain>();
        GameObject* chase = GameObject::Create("Chase");
        chase->transform()->SetPosition({0, 5, -8});
        chase->AddComponent<engine::VirtualCamera>();

        runner = GameObject::Create("Runner");
        runner->SetActive(false);
        runner->transform()->SetPosition({2, 0, 10});
        for (const char* part : {"Torso", "Legs"}) {
            GameObject* shape = engine::CreatePrimitive(engine::PrimitiveType::Cube);
            shape->SetName(part);
            shape->transform()->SetParent(runner->transform(), false);
            // The parts are the runner's first children, so own[i] belongs to child i.
            // OwnMaterialsShown relies on this match, and children added later must come after
            // them.
            own.push_back(shape->GetComponent<engine::MeshRenderer>()->sharedMaterial());
        }
        effects = runner->AddComponent<FeedbackEffects>();
        effects->coinBurst = Burst("Coin Burst");
        effects->powerUpBurst = Burst("Power Up Burst");
        effects->powerDownBurst = Burst("Power Down Burst");
        effects->coinSound = Sound("Coin Sound");
        effects->powerUpSound = Sound("Power Up Sound");
        effects->powerDownSound = Sound("Power Down Sound");
        effects->crushSound = Sound("Crush Sound");
        effects->finishSound = Sound("Fanfare");
        effects->confetti = {Burst("Confetti A"), Burst("Confetti B")};
        runner->SetActive(true);
        context.Step();
    }

    // Stopped and not looping, so particles appear only when an effect asks for them. With a
    // lifetime of 1 s they are gone after the 1.2 s that the pick-up test waits.
    static ParticleSystem* Burst(const char* name) {
        auto* system = GameObject::Create(name)->AddComponent<ParticleSystem>();
        system->Stop();
        system->looping = false;
        system->startLifetime = 1.0f;
        system->startSpeed = 0.0f;
        return system;
    }

    // The object is inactive until playOnAwake is off and the clip is set, so activating it starts
    // nothing. The clip holds 2205 samples at 22050 per second, which is 0.1 s of sound.
    static AudioSource* Sound(const char* name) {
        GameObject* object = GameObject::Create(name);
        object->SetActive(false);
        auto* source = object->AddComponent<AudioSource>();
        source->playOnAwake = false;
        source->clip = engine::AudioClip::Create(name, std::vector<float>(2205, 0.1f), 22050);
        object->SetActive(true);
        return source;
    }

    // Which of the body's parts show their own materials now (false: the flash).
    std::vector<bool> OwnMaterialsShown() const {
        std::vector<bool> shown;
        for (std::size_t i = 0; i < own.size(); ++i) {
            const auto* renderer = runner->transform()
                                       ->GetChild(static_cast<int>(i))
                                       ->gameObject()
                                       ->GetComponent<engine::MeshRenderer>();
            // Compares pointers, so another material with the same look would still count as not
            // the part's own.
            shown.push_back(renderer->sharedMaterial() == own[i]);
        }
        return shown;
    }

    // Names come out in the fixed order of the list below. Comparing the whole result with a
    // single name therefore also proves that the other sounds are silent.
    std::vector<std::string> Playing() const {
        std::vector<std::string> playing;
        for (const engine::Ref<AudioSource>* sound :
             {&effects->coinSound, &effects->powerUpSound, &effects->powerDownSound,
              &effects->crushSound, &effects->finishSound}) {
            if ((*sound)->isPlaying()) {
                playing.push_back((*sound)->gameObject()->name());
            }
        }
        return playing;
    }

    // Members are initialised before the constructor's body runs, so the context exists before the
    // first object is created. Being declared first, it is also destroyed last.
    testing_support::TestContext context;
    engine::CameraBrain* brain = nullptr;
    GameObject* runner = nullptr;
    FeedbackEffects* effects = nullptr;
    std::vector<engine::Material*> own;
};

TEST_F(FeedbackEffectsTest, PickUpsBurstAtTheRunnerAndSoundByKind) {
    struct Case {
        const char* name;
        void (*change)();
        // A pointer to member names the burst without needing the fixture's instance, so the table
        // can serve both to read the expected burst and to leave it out when the others are
        // checked.
        engine::Ref<ParticleSystem> FeedbackEffects::*burst;
        const char* sound;
    };
    const Case cases[] = {
        {"coin earned", [] { game::CoinManager::Instance()->Earn(3); }, &FeedbackEffects::coinBurst,
         "Coin Sound"},
        {"power raised", [] { game::CharacterPowerManager::Instance()->AddPower(0.2f); },
         &FeedbackEffects::powerUpBurst, "Power Up Sound"},
        {"power lowered", [] { game::CharacterPowerManager::Instance()->LosePower(0.1f); },
         &FeedbackEffects::powerDownBurst, "Power Down Sound"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        ParticleSystem* burst = (effects->*c.burst).get();
        EXPECT_EQ(burst->particleCount(), effects->burstCount);
        // The runner stands at (2, 0, 10), so the expected point means an offset of one unit up.
        EXPECT_EQ(burst->transform()->position(), Vec3(2, 1, 10)) << "the runner plus the offset";
        EXPECT_EQ(Playing(), std::vector<std::string>{c.sound});
        for (const engine::Ref<ParticleSystem>* other :
             {&effects->coinBurst, &effects->powerUpBurst, &effects->powerDownBurst}) {
            // Compares the addresses of the fields, not what they refer to, to skip the burst this
            // case expects.
            if (other != &(effects->*c.burst)) {
                EXPECT_EQ((*other)->particleCount(), 0) << (*other)->gameObject()->name();
            }
        }
        // Outlasts the 1 s particles and the 0.1 s clip. The assertions after it stop the test if
        // anything is left, since leftovers would be counted in the next case.
        context.Simulate(1.2f);
        ASSERT_TRUE(Playing().empty());
        ASSERT_EQ(burst->particleCount(), 0);
    }

    // Paying coins and a disabled component raise nothing.
    game::CoinManager::Instance()->Pay(1);
    // The payment above happens while the component is still enabled, so it tests that spending is
    // ignored. The calls below test that a disabled component no longer reacts. The checks at the
    // end cover both.
    effects->SetEnabled(false);
    game::CoinManager::Instance()->Earn(1);
    game::CharacterPowerManager::Instance()->AddPower(0.1f);
    EXPECT_EQ(effects->coinBurst->particleCount(), 0);
    EXPECT_EQ(effects->powerUpBurst->particleCount(), 0);
    EXPECT_TRUE(Playing().empty());
}

// Three blinks in 0.6 s give 0.2 s each, half of it showing the flash. The samples are taken in
// the middle of a half, at 0.15 s and 0.25 s, so that a frame more or less does not change the
// answer.
TEST_F(FeedbackEffectsTest, APowerDropBlinksTheBodyAndPutsItsMaterialsBack) {
    effects->flashDuration = 0.6f;
    effects->flashBlinks = 3;
    game::CharacterPowerManager::Instance()->LosePower(0.1f);
    EXPECT_TRUE(effects->IsFlashing());
    EXPECT_EQ(OwnMaterialsShown(), (std::vector<bool>{false, false})) << "on at once";
    // Each blink: 0.1 s on, 0.1 s off.
    context.Simulate(0.15f);
    EXPECT_EQ(OwnMaterialsShown(), (std::vector<bool>{true, true}));
    // Now at 0.25 s, inside the second blink's lit half, which runs from 0.2 s to 0.3 s.
    context.Simulate(0.1f);
    EXPECT_EQ(OwnMaterialsShown(), (std::vector<bool>{false, false}));

    // A part given another material meanwhile keeps it; the other part gets its own back.
    auto* legs =
        runner->transform()->GetChild(1)->gameObject()->GetComponent<engine::MeshRenderer>();
    // Swapped in while the flash is showing, so the end of the flash finds a material on this part
    // that is neither the flash nor the original.
    engine::Material* replaced = engine::Material::Create();
    legs->SetSharedMaterial(replaced);
    // Brings the total to 0.75 s, past the 0.6 s flash.
    context.Simulate(0.5f);
    EXPECT_FALSE(effects->IsFlashing());
    // The legs read false here because they keep the replacement, not because they still flash;
    // the next check tells the two apart.
    EXPECT_EQ(OwnMaterialsShown(), (std::vector<bool>{true, false}));
    EXPECT_EQ(legs->sharedMaterial(), replaced);

    // Disabling the component mid-flash restores the body too.
    legs->SetSharedMaterial(own[1]);
    // The legs have their first material again, so both parts start this second flash as they
    // started the first. No time passes before the component is disabled, so the restoring cannot
    // come from the flash running out.
    game::CharacterPowerManager::Instance()->LosePower(0.05f);
    ASSERT_EQ(OwnMaterialsShown(), (std::vector<bool>{false, false}));
    effects->SetEnabled(false);
    EXPECT_EQ(OwnMaterialsShown(), (std::vector<bool>{true, true}));
}

// Covers a body that is one skinned mesh with a material for each submesh, where changing only the
// first would leave the rest unlit. The body joins the runner after the effects were activated, so
// passing needs its renderer to be found later than that.
TEST_F(FeedbackEffectsTest, AHumanoidFigureBlinksInEveryPieceAndGetsItsMaterialsBack) {
    GameObject* body = GameObject::Create("Body", runner->transform());
    body->SetActive(false);
    body->AddComponent<game::HumanoidBody>()->variant = 1;
    body->SetActive(true);
    const auto* figure = body->GetComponent<engine::SkinnedMeshRenderer>();
    ASSERT_NE(figure, nullptr);
    const int pieces = figure->sharedMesh()->subMeshCount();
    // With a single piece the test could not tell a whole-body flash from one that changes only
    // the first submesh.
    ASSERT_GT(pieces, 1);
    std::vector<const engine::Material*> dressed;
    for (int subMesh = 0; subMesh < pieces; ++subMesh) {
        dressed.push_back(figure->SharedMaterialFor(subMesh));
    }
    effects->flashDuration = 0.6f;
    effects->flashBlinks = 3;
    game::CharacterPowerManager::Instance()->LosePower(0.1f);
    // The flash material is taken from the first piece instead of being known beforehand. It must
    // differ from what that piece wore, and every other piece must then show the same one.
    const engine::Material* flash = figure->SharedMaterialFor(0);
    EXPECT_NE(flash, dressed[0]);
    for (int subMesh = 0; subMesh < pieces; ++subMesh) {
        EXPECT_EQ(figure->SharedMaterialFor(subMesh), flash) << "submesh " << subMesh;
    }
    context.Simulate(0.7f);
    EXPECT_FALSE(effects->IsFlashing());
    for (int subMesh = 0; subMesh < pieces; ++subMesh) {
        EXPECT_EQ(figure->SharedMaterialFor(subMesh), dressed[static_cast<std::size_t>(subMesh)])
            << "submesh " << subMesh;
    }
}

// No step follows the event, so confetti and fanfare must start while it is being handled.
TEST_F(FeedbackEffectsTest, TheFinishThrowsConfettiAndPlaysTheFanfare) {
    game::EventManager::Instance()->TriggerEvent(game::EventNames::OnFinished);
    for (const engine::Ref<ParticleSystem>& system : effects->confetti) {
        EXPECT_TRUE(system->isPlaying()) << system->gameObject()->name();
    }
    EXPECT_EQ(Playing(), std::vector<std::string>{"Fanfare"});
}

TEST_F(FeedbackEffectsTest, AKillerContactKicksTheCameraOncePerContact) {
    auto* controller = runner->AddComponent<engine::CharacterController>();
    controller->SetCenter({0, 0.9f, 0});
    GameObject* crusher = GameObject::Create("Crusher");
    crusher->SetTag("Killer");
    crusher->transform()->SetPosition({2, 1, 11});
    // The box is 0.5 deep around z = 11, so its near face is at 10.75, in front of the runner at z
    // = 10.
    crusher->AddComponent<engine::BoxCollider>()->SetSize({4, 2, 0.5f});
    context.Step();
    ASSERT_EQ(glm::length(brain->KickOffset()), 0.0f);

    // Every kick plays the crush sound: counting plays counts kicks.
    AudioSource* crush = effects->crushSound.get();
    // Pushes the runner forward once a step and returns how many pushes started the crush sound.
    // The sound is read right after the move, then stopped, so a clip still playing from an
    // earlier push is not counted again.
    const auto press = [&](int steps) {
        int kicks = 0;
        for (int step = 0; step < steps; ++step) {
            controller->Move({0, 0, 0.2f});
            kicks += crush->isPlaying() ? 1 : 0;
            crush->Stop();
            context.Step();
        }
        return kicks;
    };
    // Pressing against it reports a hit at every move: one kick.
    EXPECT_EQ(press(1), 1);
    EXPECT_GT(glm::length(brain->KickOffset()), 0.1f);
    EXPECT_EQ(press(9), 0);

    // Away from it for longer than the gap, a new touch is a new hit.
    context.Simulate(FeedbackEffects::kContactGap + 0.5f);
    // The wait also lets the first kick die away. Without this check, the offset measured after
    // the next press could be what was left of the old kick.
    ASSERT_LT(glm::length(brain->KickOffset()), 1e-4f);
    EXPECT_EQ(press(1), 1);
    EXPECT_GT(glm::length(brain->KickOffset()), 0.1f);

    // An untagged wall does nothing.
    context.Simulate(1.0f);
    // The second that has just passed lets the previous kick fade, so an offset near zero at the
    // end shows that the wall added none.
    crusher->SetTag("Untagged");
    EXPECT_EQ(press(5), 0);
    EXPECT_LT(glm::length(brain->KickOffset()), 1e-4f);
}

TEST_F(FeedbackEffectsTest, AKillerTriggerKicksUpAndBackInTheCamerasAxes) {
    runner->AddComponent<engine::CharacterController>()->SetCenter({0, 0.9f, 0});
    GameObject* blade = GameObject::Create("Blade");
    blade->SetTag("Killer");
    blade->transform()->SetPosition({2, 1, 10});
    blade->AddComponent<engine::BoxCollider>()->SetIsTrigger(true);
    // Nothing calls Move here: the blade overlaps the runner from the start, and stepping alone
    // must report the trigger.
    context.Step(2);
    EXPECT_TRUE(effects->crushSound->isPlaying());
    const Vec3 kick = brain->KickOffset();
    const engine::Transform* eye = brain->transform();
    // Projecting the kick on the camera's own axes keeps the check valid whichever way the camera
    // faces. A negative share along forward means backward.
    EXPECT_GT(glm::dot(kick, eye->up()), 0.1f);
    EXPECT_LT(glm::dot(kick, eye->forward()), -0.2f);
}

}  // namespace
