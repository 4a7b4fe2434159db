/*
 * Writes the poses of standing, walking, running, falling and jumping into a ClipShaper.
 * Everything but the jump samples periodic curves, so a pass can repeat without a jump; the jump
 * is a list of keyed poses. The gaits build both legs and both arms from one left-side curve,
 * which the right side follows half a pass later. Hip, knee, foot, arm and pelvis curves therefore
 * share one phase, and shifting a single one breaks the stride.
 */
#include "game/character/ClipShaper.h"
#include "game/character/HumanoidClipShapes.h"

#include <algorithm>
#include <cmath>

namespace game {
namespace {

using B = HumanoidBone;
using S = ClipShaper;
using engine::Vec3;
constexpr float kArmDown = ClipShaper::kArmDown;

}  // namespace

void ShapeIdle(ClipShaper& s) {
    constexpr int kSteps = 8;
    // Slow breathing: the spine leans between 1.5 and 4.5 degrees, and the head's nod runs on
    // Swing, a quarter pass off, so the two do not move as one block.
    s.Turn(B::Spine, kSteps, [](float p) { return S::Euler(3.0f + 1.5f * S::Wave(p), 0, 0); });
    s.Turn(B::Head, kSteps,
           [](float p) { return S::Euler(-2.0f + 1.5f * S::Swing(p), 6.0f * S::Wave(p), 0); });
    // Offset 0 moves both arms together, as breathing does; the gaits use 0.5 to alternate them.
    s.TurnBoth(B::LeftUpperArm, B::RightUpperArm, kSteps, 0.0f, [](float p) {
        return S::LeftArm(kArmDown + 2.0f * S::Wave(p), 4.0f + 2.0f * S::Wave(p));
    });
    s.TurnBoth(B::LeftLowerArm, B::RightLowerArm, kSteps, 0.0f,
               [](float p) { return S::Euler(0, 12.0f + 3.0f * S::Wave(p), 0); });
    s.TurnBoth(B::LeftLowerLeg, B::RightLowerLeg, kSteps, 0.0f,
               [](float p) { return S::Euler(3.0f + 2.0f * S::Wave(p, 2), 0, 0); });
    // The offset is at most zero, so the hips dip by up to 0.008 and never lift the body off its
    // feet.
    s.Shift(B::Pelvis, kSteps,
            [](float p) { return Vec3(0, -0.004f + 0.004f * S::Swing(p, 2), 0); });
}

void ShapeWalk(ClipShaper& s) {
    constexpr int kSteps = 12;
    // The left leg is furthest forward at a quarter of the pass and swings through at its start.
    auto hip = [](float p) { return -24.0f * S::Wave(p); };
    auto knee = [](float p) {
        const float swing = std::max(0.0f, S::Swing(p));
        return 6.0f + 40.0f * swing * swing;
    };
    // At 0.25 the left thigh is at -24 degrees, fully forward, while the right one, half a pass
    // later in the cycle, is at 24 behind.
    s.TurnBoth(B::LeftUpperLeg, B::RightUpperLeg, kSteps, 0.5f,
               [=](float p) { return S::Euler(hip(p), 0, 0); });
    // The clamp bends the knee only while its leg swings through: 46 degrees at 0, but a steady 6
    // from 0.25 to 0.75, when the leg carries weight. Squaring makes the bend start and end gently
    // instead of with a kink.
    s.TurnBoth(B::LeftLowerLeg, B::RightLowerLeg, kSteps, 0.5f,
               [=](float p) { return S::Euler(knee(p), 0, 0); });
    // The foot takes back 70 percent of the leg's pitch. At 0.25 the leg adds up to -24 + 6 = -18
    // degrees and the foot turns 12.6, leaving the toes raised by 5.4 for the step.
    s.TurnBoth(B::LeftFoot, B::RightFoot, kSteps, 0.5f,
               [=](float p) { return S::Euler(-0.7f * (hip(p) + knee(p)), 0, 0); });
    // Each arm swings against its leg, bending as it comes forward.
    s.TurnBoth(B::LeftUpperArm, B::RightUpperArm, kSteps, 0.5f,
               [](float p) { return S::LeftArm(kArmDown, 4.0f - 16.0f * S::Wave(p)); });
    // The elbow adds its bend only in the half pass when the arm is in front: 27 degrees at 0.75
    // against 15 at 0.25.
    s.TurnBoth(B::LeftLowerArm, B::RightLowerArm, kSteps, 0.5f,
               [](float p) { return S::Euler(0, 15.0f + 12.0f * std::max(0.0f, -S::Wave(p)), 0); });
    // The pelvis turns the forward leg's hip ahead, the spine turns the shoulders the other way,
    // and the head makes up the rest: 5 - 8 + 3 = 0, so the face keeps looking ahead. Changing one
    // of the three yaws makes the head wag.
    s.Turn(B::Pelvis, kSteps, [](float p) { return S::Euler(0, 5.0f * S::Wave(p), 0); });
    s.Turn(B::Spine, kSteps, [](float p) { return S::Euler(4.0f, -8.0f * S::Wave(p), 0); });
    s.Turn(B::Head, kSteps, [](float p) { return S::Euler(-3.0f, 3.0f * S::Wave(p), 0); });
    // Lowest when both feet are down.
    s.Shift(B::Pelvis, kSteps,
            [](float p) { return Vec3(0, -0.0175f + 0.0175f * S::Swing(p, 2), 0); });
}

void ShapeRun(ClipShaper& s) {
    constexpr int kSteps = 12;
    auto hip = [](float p) { return -10.0f - 42.0f * S::Wave(p); };
    auto knee = [](float p) {
        return 18.0f + 80.0f * std::pow(std::max(0.0f, S::Swing(p + 0.05f)), 1.5f);
    };
    // Centred on -10 instead of 0, so the thighs reach further forward (-52 degrees) than back
    // (32).
    s.TurnBoth(B::LeftUpperLeg, B::RightUpperLeg, kSteps, 0.5f,
               [=](float p) { return S::Euler(hip(p), 0, 0); });
    // The knee peaks at 98 degrees slightly before the thigh passes under the body, at 0.95. The
    // clamp has to come before the power, because a negative base with the exponent 1.5 gives NaN.
    s.TurnBoth(B::LeftLowerLeg, B::RightLowerLeg, kSteps, 0.5f,
               [=](float p) { return S::Euler(knee(p), 0, 0); });
    s.TurnBoth(B::LeftFoot, B::RightFoot, kSteps, 0.5f,
               [=](float p) { return S::Euler(10.0f - 0.5f * (hip(p) + knee(p)), 0, 0); });
    // The arms swing against the legs: at 0.25, with the left thigh forward, the left arm is 28
    // degrees back, and at 0.75 it is 48 forward.
    s.TurnBoth(B::LeftUpperArm, B::RightUpperArm, kSteps, 0.5f,
               [](float p) { return S::LeftArm(72.0f, 10.0f - 38.0f * S::Wave(p)); });
    s.TurnBoth(B::LeftLowerArm, B::RightLowerArm, kSteps, 0.5f,
               [](float p) { return S::Euler(0, 88.0f - 10.0f * S::Wave(p), 0); });
    s.Turn(B::Pelvis, kSteps, [](float p) { return S::Euler(0, 9.0f * S::Wave(p), 0); });
    // The run leans 14 degrees into its direction; the head below takes back 10 of them to keep
    // the eyes up.
    s.Turn(B::Spine, kSteps, [](float p) { return S::Euler(14.0f, -12.0f * S::Wave(p), 0); });
    s.Turn(B::Head, kSteps, [](float p) { return S::Euler(-10.0f, 5.0f * S::Wave(p), 0); });
    // Lowest at each foot's mid-stance, highest in the flight between.
    s.Shift(B::Pelvis, kSteps, [](float p) { return Vec3(0, -0.03f - 0.03f * S::Swing(p, 2), 0); });
}

void ShapeFalling(ClipShaper& s) {
    constexpr int kSteps = 8;
    // The two angles run on Wave and Swing, a quarter pass apart, so each arm circles instead of
    // swinging along a line. The half-pass offset keeps the sides from flailing in step.
    s.TurnBoth(B::LeftUpperArm, B::RightUpperArm, kSteps, 0.5f, [](float p) {
        return S::LeftArm(-60.0f + 25.0f * S::Wave(p), 20.0f + 30.0f * S::Swing(p));
    });
    s.TurnBoth(B::LeftLowerArm, B::RightLowerArm, kSteps, 0.5f,
               [](float p) { return S::Euler(0, 30.0f + 20.0f * S::Wave(p), 0); });
    s.TurnBoth(B::LeftUpperLeg, B::RightUpperLeg, kSteps, 0.5f,
               [](float p) { return S::Euler(-30.0f + 25.0f * S::Wave(p), 0, 0); });
    // The knee runs a tenth of a pass ahead of its thigh, which makes the kick look loose; it
    // stays between 15 and 75 degrees and so never bends backwards.
    s.TurnBoth(B::LeftLowerLeg, B::RightLowerLeg, kSteps, 0.5f,
               [](float p) { return S::Euler(45.0f + 30.0f * S::Wave(p + 0.1f), 0, 0); });
    s.Turn(B::Spine, kSteps, [](float p) { return S::Euler(-12.0f + 4.0f * S::Wave(p, 2), 0, 0); });
    s.Turn(B::Head, kSteps, [](float p) { return S::Euler(-15.0f, 8.0f * S::Wave(p), 0); });
}

void ShapeJumping(ClipShaper& s) {
    // Crouch, push off with the arms thrown up, tuck in the air, land, stand.
    s.Shifts(B::Pelvis, {{0.0f, Vec3(0)},
                         {0.17f, Vec3(0, -0.18f, 0)},
                         {0.33f, Vec3(0, 0.04f, 0)},
                         {0.55f, Vec3(0, 0.02f, 0)},
                         {0.8f, Vec3(0, -0.12f, 0)},
                         {1.0f, Vec3(0)}});
    // The pitches of thigh, shin and foot must be edited together. They cancel while the feet
    // carry the crouch and the landing, -55 + 85 - 30 = 0 at 0.17 and -45 + 70 - 25 = 0 at 0.8,
    // and add up to 40 at 0.33 to point the toes at push-off.
    s.TurnsBoth(B::LeftUpperLeg, B::RightUpperLeg,
                {{0.0f, S::Euler(0, 0, 0)},
                 {0.17f, S::Euler(-55, 0, 0)},
                 {0.33f, S::Euler(5, 0, 0)},
                 {0.55f, S::Euler(-65, 0, 0)},
                 {0.8f, S::Euler(-45, 0, 0)},
                 {1.0f, S::Euler(0, 0, 0)}});
    s.TurnsBoth(B::LeftLowerLeg, B::RightLowerLeg,
                {{0.0f, S::Euler(0, 0, 0)},
                 {0.17f, S::Euler(85, 0, 0)},
                 {0.33f, S::Euler(5, 0, 0)},
                 {0.55f, S::Euler(95, 0, 0)},
                 {0.8f, S::Euler(70, 0, 0)},
                 {1.0f, S::Euler(3, 0, 0)}});
    s.TurnsBoth(B::LeftFoot, B::RightFoot,
                {{0.0f, S::Euler(0, 0, 0)},
                 {0.17f, S::Euler(-30, 0, 0)},
                 {0.33f, S::Euler(30, 0, 0)},
                 {0.55f, S::Euler(0, 0, 0)},
                 {0.8f, S::Euler(-25, 0, 0)},
                 {1.0f, S::Euler(0, 0, 0)}});
    s.Turns(B::Spine, {{0.0f, S::Euler(0, 0, 0)},
                       {0.17f, S::Euler(28, 0, 0)},
                       {0.33f, S::Euler(-5, 0, 0)},
                       {0.55f, S::Euler(12, 0, 0)},
                       {0.8f, S::Euler(22, 0, 0)},
                       {1.0f, S::Euler(3, 0, 0)}});
    // No key at 0.33: the head goes from the crouch straight to its level pose in the tuck.
    s.Turns(B::Head, {{0.0f, S::Euler(0, 0, 0)},
                      {0.17f, S::Euler(-10, 0, 0)},
                      {0.55f, S::Euler(0, 0, 0)},
                      {0.8f, S::Euler(-10, 0, 0)},
                      {1.0f, S::Euler(0, 0, 0)}});
    // Second angles swing the arms: 40 degrees behind the body in the crouch, 160 forward, almost
    // overhead, at push-off. The last key repeats the first, so the clip ends with hanging arms.
    s.TurnsBoth(B::LeftUpperArm, B::RightUpperArm,
                {{0.0f, S::LeftArm(kArmDown, 4)},
                 {0.17f, S::LeftArm(74, -40)},
                 {0.33f, S::LeftArm(kArmDown, 160)},
                 {0.55f, S::LeftArm(60, 70)},
                 {0.8f, S::LeftArm(70, 30)},
                 {1.0f, S::LeftArm(kArmDown, 4)}});
    s.TurnsBoth(B::LeftLowerArm, B::RightLowerArm,
                {{0.0f, S::Euler(0, 12, 0)},
                 {0.17f, S::Euler(0, 20, 0)},
                 {0.33f, S::Euler(0, 10, 0)},
                 {0.55f, S::Euler(0, 40, 0)},
                 {0.8f, S::Euler(0, 30, 0)},
                 {1.0f, S::Euler(0, 12, 0)}});
}

}  // namespace game
