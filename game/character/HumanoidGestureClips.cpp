/*
 * Writes the poses of the standing gestures into a ClipShaper, one function per clip, with no
 * state kept between them. Time runs from 0 to 1 over a pass. The cyclic gestures sample Wave and
 * Swing, a sine and a cosine, in whole cycles, so the end of a pass meets its start; the one-shot
 * gestures list keyed poses and end in a different pose than they began. A positive pitch leans
 * the spine and head forward and bends a knee, while a negative one lifts a thigh forward.
 */
#include "game/character/ClipShaper.h"
#include "game/character/HumanoidClipShapes.h"

namespace game {
namespace {

using B = HumanoidBone;
using S = ClipShaper;
using engine::Vec3;

constexpr float kArmDown = ClipShaper::kArmDown;

}  // namespace

void ShapeDance(ClipShaper& s) {
    constexpr int kSteps = 16;
    // Two bounces per pass on bending knees, a sway of the hips, and the roof raised with each
    // arm in turn.
    auto knee = [](float p) { return 20.0f - 14.0f * S::Swing(p, 2); };
    // The hips drop as the knees bend, both driven by Swing(p, 2): at 1 the knee is at 6 degrees
    // and the pelvis 0.01 down, at -1 they are at 34 degrees and 0.08. Changing one range without
    // the other makes the feet sink or float.
    s.Shift(B::Pelvis, kSteps,
            [](float p) { return Vec3(0.03f * S::Wave(p), -0.045f + 0.035f * S::Swing(p, 2), 0); });
    s.Turn(B::Pelvis, kSteps,
           [](float p) { return S::Euler(0, 12.0f * S::Wave(p), -5.0f * S::Wave(p)); });
    for (B leg : {B::LeftUpperLeg, B::RightUpperLeg}) {
        // The same sideways turn on both legs keeps the feet under the swaying hips.
        s.Turn(leg, kSteps,
               [=](float p) { return S::Euler(-0.5f * knee(p), 0, 3.0f * S::Wave(p)); });
    }
    // Thigh, shin and foot pitches cancel, which keeps the soles level through the bounce: at the
    // deepest bend -17 + 34 - 17 = 0.
    s.TurnBoth(B::LeftLowerLeg, B::RightLowerLeg, kSteps, 0.0f,
               [=](float p) { return S::Euler(knee(p), 0, 0); });
    s.TurnBoth(B::LeftFoot, B::RightFoot, kSteps, 0.0f,
               [=](float p) { return S::Euler(-0.5f * knee(p), 0, 0); });
    // The spine turns and leans against the pelvis, so the chest counters the hips instead of
    // following them.
    s.Turn(B::Spine, kSteps,
           [](float p) { return S::Euler(4.0f, -8.0f * S::Wave(p), 8.0f * S::Wave(p)); });
    s.Turn(B::Head, kSteps,
           [](float p) { return S::Euler(6.0f + 6.0f * S::Swing(p, 2), 10.0f * S::Wave(p), 0); });
    // A bounce lasts half a pass, so the quarter-pass offset puts the arms in opposite phase: one
    // is at -35 degrees, its highest, while the other is at -15.
    s.TurnBoth(B::LeftUpperArm, B::RightUpperArm, kSteps, 0.25f,
               [](float p) { return S::LeftArm(-15.0f - 10.0f * (1.0f + S::Swing(p, 2)), 10.0f); });
    s.TurnBoth(B::LeftLowerArm, B::RightLowerArm, kSteps, 0.25f,
               [](float p) { return S::Euler(0, 0, -95.0f + 10.0f * S::Swing(p, 2)); });
}

void ShapeWave(ClipShaper& s) {
    constexpr int kSteps = 12;
    // LeftArm describes a left arm, so the right one is posed as a left arm and mirrored. Here the
    // upper arm is held still and the forearm does the waving.
    s.Turn(B::RightUpperArm, kSteps, [](float) { return S::Mirror(S::LeftArm(-15, 25)); });
    // Two swings per pass around a forearm bent 90 degrees; the head below tilts only once in the
    // same time.
    s.Turn(B::RightLowerArm, kSteps,
           [](float p) { return S::Mirror(S::Euler(0, 0, -90.0f + 25.0f * S::Wave(p, 2))); });
    // The other arm hangs with a slightly bent elbow, so that it does not stay out in the T-pose.
    s.Turn(B::LeftUpperArm, kSteps, [](float) { return S::LeftArm(kArmDown, 4); });
    s.Turn(B::LeftLowerArm, kSteps, [](float) { return S::Euler(0, 12, 0); });
    s.Turn(B::Spine, kSteps, [](float) { return S::Euler(0, -5, 4); });
    s.Turn(B::Head, kSteps, [](float p) { return S::Euler(-4, 0, 6.0f * S::Wave(p)); });
}

void ShapeTexting(ClipShaper& s) {
    constexpr int kSteps = 8;
    // The head hangs from the spine, so its 27 to 33 degrees add to the spine's steady 8: the face
    // looks down by 35 to 41 degrees.
    s.Turn(B::Head, kSteps,
           [](float p) { return S::Euler(30.0f + 3.0f * S::Wave(p), 4.0f * S::Wave(p), 0); });
    s.Turn(B::Spine, kSteps, [](float) { return S::Euler(8, 0, 0); });
    s.TurnBoth(B::LeftUpperArm, B::RightUpperArm, kSteps, 0.0f,
               [](float) { return S::LeftArm(82, 28, 35); });
    // Thumbs at work: the forearms twitch in turn.
    s.TurnBoth(B::LeftLowerArm, B::RightLowerArm, kSteps, 0.125f,
               [](float p) { return S::Euler(0, 105.0f + 2.0f * S::Wave(p, 4), 0); });
}

void ShapeHappy(ClipShaper& s) {
    // A crouch, a cheering jump with both arms thrown up, and the arms pumping after landing.
    s.Shifts(B::Pelvis, {{0.0f, Vec3(0)},
                         {0.2f, Vec3(0, -0.1f, 0)},
                         {0.45f, Vec3(0, 0.16f, 0)},
                         {0.65f, Vec3(0, -0.06f, 0)},
                         {0.82f, Vec3(0)},
                         {1.0f, Vec3(0)}});
    // The leg pitches are keyed together with the pelvis heights above. In the crouch at 0.2 they
    // sum to -28 + 45 - 15 = 2 degrees and at the landing at 0.65 to -20 + 35 - 12 = 3, so the
    // soles are nearly level whenever the feet carry weight.
    s.TurnsBoth(B::LeftUpperLeg, B::RightUpperLeg,
                {{0.0f, S::Euler(0, 0, 0)},
                 {0.2f, S::Euler(-28, 0, 0)},
                 {0.45f, S::Euler(-35, 0, 0)},
                 {0.65f, S::Euler(-20, 0, 0)},
                 {0.82f, S::Euler(-5, 0, 0)},
                 {1.0f, S::Euler(0, 0, 0)}});
    s.TurnsBoth(B::LeftLowerLeg, B::RightLowerLeg,
                {{0.0f, S::Euler(0, 0, 0)},
                 {0.2f, S::Euler(45, 0, 0)},
                 {0.45f, S::Euler(60, 0, 0)},
                 {0.65f, S::Euler(35, 0, 0)},
                 {0.82f, S::Euler(8, 0, 0)},
                 {1.0f, S::Euler(3, 0, 0)}});
    // At the top of the jump the sum is -35 + 60 + 20 = 45 degrees, which points the toes down.
    // There is no key at 0.82: the feet go straight from the landing to rest.
    s.TurnsBoth(B::LeftFoot, B::RightFoot,
                {{0.0f, S::Euler(0, 0, 0)},
                 {0.2f, S::Euler(-15, 0, 0)},
                 {0.45f, S::Euler(20, 0, 0)},
                 {0.65f, S::Euler(-12, 0, 0)},
                 {1.0f, S::Euler(0, 0, 0)}});
    // Negative first angles lift the arms above the shoulders. The pumping is the change from -50
    // to -65 and back to -55, and the last pose keeps the arms up, so a repeated pass would jump
    // back to hanging arms.
    s.TurnsBoth(B::LeftUpperArm, B::RightUpperArm,
                {{0.0f, S::LeftArm(kArmDown, 4)},
                 {0.2f, S::LeftArm(70, -15)},
                 {0.45f, S::LeftArm(-55, 15)},
                 {0.65f, S::LeftArm(-50, 15)},
                 {0.82f, S::LeftArm(-65, 10)},
                 {1.0f, S::LeftArm(-55, 15)}});
    s.TurnsBoth(B::LeftLowerArm, B::RightLowerArm,
                {{0.0f, S::Euler(0, 12, 0)},
                 {0.2f, S::Euler(0, 20, 0)},
                 {0.45f, S::Euler(0, 10, 0)},
                 {0.65f, S::Euler(0, 25, 0)},
                 {0.82f, S::Euler(0, 10, 0)},
                 {1.0f, S::Euler(0, 15, 0)}});
    s.Turns(B::Spine, {{0.0f, S::Euler(0, 0, 0)},
                       {0.2f, S::Euler(15, 0, 0)},
                       {0.45f, S::Euler(-8, 0, 0)},
                       {0.65f, S::Euler(5, 0, 0)},
                       {1.0f, S::Euler(-3, 0, 0)}});
    s.Turns(B::Head, {{0.0f, S::Euler(0, 0, 0)},
                      {0.2f, S::Euler(5, 0, 0)},
                      {0.45f, S::Euler(-18, 0, 0)},
                      {0.65f, S::Euler(-10, 0, 0)},
                      {0.82f, S::Euler(-15, 0, 0)},
                      {1.0f, S::Euler(-12, 0, 0)}});
}

void ShapeDisappointed(ClipShaper& s) {
    // A short shrug, then the shoulders and head sink and the head shakes.
    s.Turns(B::Spine, {{0.0f, S::Euler(0, 0, 0)},
                       {0.25f, S::Euler(-6, 0, 0)},
                       {0.55f, S::Euler(24, 0, 0)},
                       {1.0f, S::Euler(22, 0, 0)}});
    // Added to the spine's 24 degrees, the head's 38 bow the face by 62 at 0.55. The shake is the
    // yaw of 14 one way at 0.7 and the other way at 0.85, with the pitch almost unchanged.
    s.Turns(B::Head, {{0.0f, S::Euler(0, 0, 0)},
                      {0.25f, S::Euler(-12, 0, 0)},
                      {0.55f, S::Euler(38, 0, 0)},
                      {0.7f, S::Euler(36, 14, 0)},
                      {0.85f, S::Euler(36, -14, 0)},
                      {1.0f, S::Euler(38, 0, 0)}});
    // The smaller first angle at 0.25 raises the arms for the shrug. The keys at 0.55 and 1.0 are
    // equal, which holds the slump while the head shakes.
    s.TurnsBoth(B::LeftUpperArm, B::RightUpperArm,
                {{0.0f, S::LeftArm(kArmDown, 4)},
                 {0.25f, S::LeftArm(66, 0)},
                 {0.55f, S::LeftArm(84, 12)},
                 {1.0f, S::LeftArm(84, 12)}});
    s.TurnsBoth(B::LeftLowerArm, B::RightLowerArm,
                {{0.0f, S::Euler(0, 12, 0)},
                 {0.25f, S::Euler(0, 20, 0)},
                 {0.55f, S::Euler(0, 4, 0)},
                 {1.0f, S::Euler(0, 4, 0)}});
    // A slight rise with the shrug, then a sink that the bending knees below go with; both reach
    // their final value at 0.55.
    s.Shifts(B::Pelvis, {{0.0f, Vec3(0)},
                         {0.25f, Vec3(0, 0.02f, 0)},
                         {0.55f, Vec3(0, -0.04f, 0)},
                         {1.0f, Vec3(0, -0.04f, 0)}});
    s.TurnsBoth(
        B::LeftUpperLeg, B::RightUpperLeg,
        {{0.0f, S::Euler(0, 0, 0)}, {0.55f, S::Euler(-5, 0, 0)}, {1.0f, S::Euler(-5, 0, 0)}});
    s.TurnsBoth(
        B::LeftLowerLeg, B::RightLowerLeg,
        {{0.0f, S::Euler(0, 0, 0)}, {0.55f, S::Euler(10, 0, 0)}, {1.0f, S::Euler(10, 0, 0)}});
}

}  // namespace game
