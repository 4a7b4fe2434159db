/*
 * Steps a simulated scene frame by frame and compares three effects with closed formulas written
 * out here: a material colour cycle, a light whose intensity follows its angle to another, and a
 * camera target that travels with an ease. Most objects are built inactive, given their fields and
 * then activated, since activation is what lets the components start. Each test, or each table row
 * that needs a clock from zero, has its own TestContext. The last part joins two effects, with the
 * camera target starting the ground's colour cycle.
 */
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/math/Color.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "game/zombie/LightAdjuster.h"
#include "game/zombie/MaterialColorChanger.h"
#include "game/zombie/VCamTarget1.h"
#include "support/Expect.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using engine::Color;
using engine::GameObject;
using engine::Vec3;
using game::LightAdjuster;
using game::MaterialColorChanger;
using game::VCamTarget1;
using testing_support::ExpectNear;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Penner's exponential ease-in.
float InExpo(float t) {
    // Zero is a special case because the formula alone would give 2^-10 there, not 0. Times past
    // the end are held at 1, and half way gives 2^-5, or 1/32.
    return t <= 0.0f ? 0.0f : std::exp2(10.0f * (std::min(t, 1.0f) - 1.0f));
}

// Penner's back-in, overshoot 1.70158.
float InBack(float t) {
    const float s = 1.70158f;
    // The result is negative early on: at t = 0.5 it is 0.25 × (1.35079 - 1.70158), about -0.088.
    // Callers must therefore not clamp it to 0..1.
    return t * t * ((s + 1.0f) * t - s);
}

// A white object with its own material and a cycler built inactive, so that the test sets the
// fields before the cycler's creation step.
MaterialColorChanger* AddCycler(const std::vector<Color>& colors, float deltaTime, bool playOnAwake,
                                engine::Light* light = nullptr,
                                engine::Material* material = nullptr) {
    GameObject* object = GameObject::Create("Ground");
    object->SetActive(false);
    object->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(
        material ? material : engine::Material::Create());
    auto* cycler = object->AddComponent<MaterialColorChanger>();
    cycler->colors = colors;
    cycler->deltaTime = deltaTime;
    cycler->playOnAwake = playOnAwake;
    cycler->targetLight = light;
    // Activation comes last because playOnAwake, the colours and the light have to be in place
    // when the cycler starts.
    object->SetActive(true);
    return cycler;
}

Color ShownColor(const MaterialColorChanger* cycler) {
    // Reads whichever material the renderer holds at this moment. Once the cycler has worked, that
    // is its own instance and not the one passed to AddCycler.
    return cycler->GetComponent<engine::MeshRenderer>()->sharedMaterial()->color();
}

// The colour a cycle shows `t` seconds after it started, from `initial`: fade j runs from
// (j + 1) Δ to (j + 2) Δ, from what was shown to colors[j mod n].
Color IdealCycle(const std::vector<Color>& colors, float delta, Color initial, float t) {
    // Needs at least one colour, for the modulo, and a delta above zero, or the loop would never
    // pass t. With red, green, blue and a delta of 0.5, t = 1.25 passes fade 0, which ends on red
    // at 1.0, and lands half way through fade 1, giving 1/32 of the way from red to green.
    Color shown = initial;
    for (std::size_t j = 0;; ++j) {
        const float start = delta * static_cast<float>(j + 1);
        const Color& to = colors[j % colors.size()];
        if (t < start) {
            return shown;
        }
        if (t < start + delta) {
            return Color::LerpUnclamped(shown, to, InExpo((t - start) / delta));
        }
        shown = to;
    }
}

// A fade starts in the frame that reaches its time and moves from the next frame on, so the
// shown colour lags the ideal by less than one frame: it lies between the ideal at t - frame
// and at t, channel by channel. The slack covers the ease's step from 0 to 2^-10 just after a
// fade's start.
void ExpectWithinAFrameOf(const Color& shown, const Color& early, const Color& late) {
    const float slack = 2e-3f;
    const float s[] = {shown.r, shown.g, shown.b, shown.a};
    const float e[] = {early.r, early.g, early.b, early.a};
    const float l[] = {late.r, late.g, late.b, late.a};
    // Minimum and maximum are taken per channel because one fade can raise some channels while it
    // lowers others, so neither ideal is the lower bound throughout.
    for (int channel = 0; channel < 4; ++channel) {
        EXPECT_GE(s[channel], std::min(e[channel], l[channel]) - slack) << channel;
        EXPECT_LE(s[channel], std::max(e[channel], l[channel]) + slack) << channel;
    }
}

// The length of a run is chosen to wrap the list: three colours at 0.5 s finish their second round
// at 3.5 s, so 3.6 s reaches the start of a third.
struct CycleCase {
    const char* name;
    std::vector<Color> colors;
    float deltaTime;
    float seconds;
};

TEST(MaterialColorChangerTest, FadesToEachColourInTurnWithTheExponentialEaseAndCycles) {
    const std::vector<CycleCase> cases{
        {"three colours", {Color::Red(), Color::Green(), Color::Blue()}, 0.5f, 3.6f},
        {"one colour stays", {Color(0.2f, 0.4f, 0.6f, 1.0f)}, 0.4f, 2.0f},
        {"two colours, short steps", {Color::Black(), Color(1.0f, 0.5f, 0.0f, 0.5f)}, 0.25f, 1.6f},
    };
    for (const CycleCase& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TestContext context;
        GameObject* lightObject = GameObject::Create("Fill");
        auto* light = lightObject->AddComponent<engine::Light>();
        MaterialColorChanger* cycler = AddCycler(c.colors, c.deltaTime, true, light);
        const Color initial = Color::White();
        bool sawMidFade = false;
        for (int frame = 1; static_cast<float>(frame) * kFrame <= c.seconds; ++frame) {
            context.Step();
            const float t = static_cast<float>(frame) * kFrame;
            SCOPED_TRACE(t);
            const Color shown = ShownColor(cycler);
            ExpectWithinAFrameOf(shown, IdealCycle(c.colors, c.deltaTime, initial, t - kFrame),
                                 IdealCycle(c.colors, c.deltaTime, initial, t));
            // Equality is exact, so the light has to receive the same colour in the same frame as
            // the material.
            EXPECT_EQ(light->color, shown);
            // Half way through the first fade the exponential ease has covered only 1/32.
            if (std::abs(t - 1.5f * c.deltaTime) < 0.5f * kFrame) {
                // For red, the green channel falls from 1 to 0, so the expected value is 1 - 1/32
                // = 0.96875. A linear fade would already show 0.5.
                const float expected = 1.0f + (c.colors[0].g - 1.0f) * InExpo(0.5f);
                EXPECT_NEAR(shown.g, expected, 0.01f);
                sawMidFade = true;
            }
        }
        // Without this flag, a run in which no frame fell inside the mid-fade window would skip
        // that check and still pass.
        EXPECT_TRUE(sawMidFade);
    }
}

TEST(MaterialColorChangerTest, NothingRunsWithoutColoursOrBeforeItIsStarted) {
    testing_support::TestContext context;
    MaterialColorChanger* empty = AddCycler({}, 0.1f, true);
    // Starting by hand as well covers both ways in, so an empty list has to be harmless whether or
    // not playOnAwake began the cycle.
    empty->StartSequence();
    MaterialColorChanger* idle = AddCycler({Color::Red()}, 0.1f, false);
    context.Simulate(1.0f);
    EXPECT_EQ(ShownColor(empty), Color::White());
    EXPECT_EQ(ShownColor(idle), Color::White());
    idle->StartSequence();
    // The wait of 0.1 s and the fade of 0.1 s are over at 0.2 s. The next fade goes from red to
    // red, so the exact comparison holds although the cycle is still running.
    context.Simulate(0.25f);
    EXPECT_EQ(ShownColor(idle), Color::Red());
}

TEST(MaterialColorChangerTest, OnlyItsOwnMaterialInstanceChanges) {
    testing_support::TestContext context;
    engine::Material* shared = engine::Material::Create();
    auto* other = GameObject::Create("Other")->AddComponent<engine::MeshRenderer>();
    other->SetSharedMaterial(shared);
    // The cycler's renderer starts on the very material that the other object uses. If the cycler
    // wrote to it directly, both objects would turn red.
    MaterialColorChanger* cycler = AddCycler({Color::Red()}, 0.1f, true, nullptr, shared);
    context.Simulate(0.25f);
    EXPECT_EQ(ShownColor(cycler), Color::Red());
    EXPECT_EQ(shared->color(), Color::White());
    EXPECT_EQ(other->sharedMaterial(), shared);
}

// Angles are in degrees. The expected value is base × (1 - cos angle) / 2, where the angle lies
// between the two lights' directions, so it runs from 0 to the base.
struct LightCase {
    Vec3 mainEuler;
    Vec3 fillEuler;
    float expected;  // for baseIntensity 2
};

TEST(LightAdjusterTest, IntensityGrowsWithTheAngleFromTheMainLight) {
    testing_support::TestContext context;
    auto* main = GameObject::Create("Sun")->AddComponent<engine::Light>();
    GameObject* fillObject = GameObject::Create("Fill");
    fillObject->SetActive(false);
    auto* fill = fillObject->AddComponent<engine::Light>();
    auto* adjuster = fillObject->AddComponent<LightAdjuster>();
    adjuster->mainLight = main;
    adjuster->baseIntensity = 2.0f;
    fillObject->SetActive(true);
    const std::vector<LightCase> cases{
        {{0, 0, 0}, {0, 0, 0}, 0.0f},         // same way
        {{0, 0, 0}, {0, 60, 0}, 0.5f},        // (1 - cos 60°) × 2 / 2
        {{0, 0, 0}, {0, 90, 0}, 1.0f},        // right angle: half the base
        {{0, 30, 0}, {0, 150, 0}, 1.5f},      // 120° apart
        {{0, 0, 0}, {0, 180, 0}, 2.0f},       // against each other: the base
        {{50, -30, 0}, {-50, 150, 0}, 2.0f},  // exactly opposite, tilted
        {{90, 0, 0}, {0, 0, 0}, 1.0f},        // the sun straight down, the fill level
        {{0, 45, 0}, {0, 45, 90}, 0.0f},      // a roll leaves the direction alone
    };
    for (const LightCase& c : cases) {
        SCOPED_TRACE(c.expected);
        main->transform()->SetEulerAngles(c.mainEuler);
        fill->transform()->SetEulerAngles(c.fillEuler);
        context.Step();
        EXPECT_NEAR(fill->intensity, c.expected, 1e-5f);
    }
    // Without the main light the intensity stays where it was.
    engine::Destroy(main->gameObject());
    // This step separates the removal from the value set by hand below, so a last write in the
    // frame of the removal can't upset the check.
    context.Step();
    // The last case left an intensity of 0 and 0.7 is set by hand, so any further write by the
    // adjuster would show.
    fill->intensity = 0.7f;
    context.Step(2);
    EXPECT_FLOAT_EQ(fill->intensity, 0.7f);
}

// Sample times count from the start of the context's clock and must ascend, because the test
// simulates only the difference between one and the next.
struct TravelCase {
    float duration;
    std::vector<float> sampleTimes;
};

TEST(VCamTarget1Test, TravelsToItsDestinationWithTheBackInEase) {
    const Vec3 start{0.0f, 2.0f, -10.0f};
    const Vec3 destination{4.0f, 3.0f, 10.0f};
    for (const TravelCase& c :
         {TravelCase{2.0f, {0.25f, 0.5f, 1.0f, 1.5f, 1.9f, 2.0f, 3.0f}},
          TravelCase{0.5f, {0.1f, 0.25f, 0.5f}}, TravelCase{0.0f, {kFrame, 1.0f}}}) {
        SCOPED_TRACE(c.duration);
        testing_support::TestContext context;
        GameObject* object = GameObject::Create("Camera Target");
        object->SetActive(false);
        object->transform()->SetPosition(start);
        auto* target = object->AddComponent<VCamTarget1>();
        target->destination = destination;
        target->duration = c.duration;
        object->SetActive(true);
        for (float at : c.sampleTimes) {
            SCOPED_TRACE(at);
            context.Simulate(at - engine::Time::time());
            // Progress comes from the clock's actual reading, not from the requested time, since
            // simulation moves in whole frames and may stop slightly off. A zero duration counts
            // as finished at once, which also avoids dividing by zero.
            const float t =
                c.duration > 0.0f ? std::min(engine::Time::time() / c.duration, 1.0f) : 1.0f;
            // The unclamped sum follows the ease behind the start: with a duration of 2 s, the
            // sample at 0.5 s has t = 0.25 and an ease of about -0.064, so z is about -11.28
            // although the path runs from -10 to 10.
            ExpectNear(object->transform()->position(), start + (destination - start) * InBack(t),
                       1e-3f);
        }
    }
}

TEST(VCamTarget1Test, TheTargetFirstBacksOffFromItsDestination) {
    testing_support::TestContext context;
    auto* target = GameObject::Create("Camera Target")->AddComponent<VCamTarget1>();
    target->destination = {0.0f, 0.0f, 10.0f};
    target->duration = 2.0f;
    context.Simulate(0.5f);
    // A quarter of the way through, the ease is about -0.064, which puts z near -0.64, well past
    // the limit.
    EXPECT_LT(target->transform()->position().z, -0.1f);
}

TEST(VCamTarget1Test, TheGroundCycleStartsAt33SecondsWhateverTheTravelTakes) {
    // The 40 s travel is still under way at 33 s, which shows that the cycle doesn't wait for the
    // arrival.
    for (float duration : {0.0f, 5.0f, 40.0f}) {
        SCOPED_TRACE(duration);
        testing_support::TestContext context;
        // With playOnAwake off, only the camera target can start this cycler.
        MaterialColorChanger* ground = AddCycler({Color::Red()}, 0.1f, false);
        GameObject* object = GameObject::Create("Camera Target");
        object->SetActive(false);
        auto* target = object->AddComponent<VCamTarget1>();
        target->destination = {0.0f, 0.0f, 5.0f};
        target->duration = duration;
        target->groundColorChanger = ground;
        object->SetActive(true);
        // The cycle's first fade runs from 33.1 s to 33.2 s.
        context.Simulate(33.09f);
        EXPECT_EQ(ShownColor(ground), Color::White());
        // This brings the clock to 33.22 s, just past the end of the first fade. Together with the
        // white reading at 33.09 s, it pins the start to within a narrow window.
        context.Simulate(0.13f);
        EXPECT_EQ(ShownColor(ground), Color::Red());
    }
    // Without a ground cycler nothing happens at 33 s.
    testing_support::TestContext context;
    GameObject::Create("Camera Target")->AddComponent<VCamTarget1>()->duration = 0.0f;
    context.Simulate(34.0f);
    // An unset ground cycler has to be passed over silently, so even a logged warning would fail
    // here.
    EXPECT_TRUE(context.log().lines().empty());
}

TEST(VCamTarget1Test, DebugMovingDriftsAlongLocalZOnceTheTravelIsDone) {
    testing_support::TestContext context;
    GameObject* object = GameObject::Create("Camera Target");
    object->SetActive(false);
    object->transform()->SetPosition({1.0f, 2.0f, 3.0f});
    auto* target = object->AddComponent<VCamTarget1>();
    // The destination equals the starting point and the duration is zero, so the travel itself
    // adds no movement and any change in z is drift.
    target->destination = {1.0f, 2.0f, 3.0f};
    target->duration = 0.0f;
    target->debugMoving = true;
    target->debugMovingSpeed = 3.0f;
    object->SetActive(true);
    context.Step(1);
    // The baseline is read after the first frame, so it already includes whatever that frame did.
    const float afterTravel = object->transform()->localPosition().z;
    context.Step(60);
    // Sixty frames of 1/60 s at 3 units per second add 3 units.
    EXPECT_NEAR(object->transform()->localPosition().z, afterTravel + 3.0f, 1e-3f);
    target->debugMoving = false;
    context.Step(10);
    // Clearing the flag stops the drift where it is, and the object doesn't return to its
    // destination.
    EXPECT_NEAR(object->transform()->localPosition().z, afterTravel + 3.0f, 1e-3f);
}

}  // namespace
