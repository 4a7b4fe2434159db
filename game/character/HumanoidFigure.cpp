/*
 * Describes a figure as a list of simple shapes, each with its bone, name, paint, position, turn
 * and size. FigurePieces adds hips and torso itself, then passes the same list through the helpers
 * for head, arms and legs, which append to it. The look supplies the paints and the proportions:
 * head size, limb thickness, and the width and depth of the trunk. Pieces point to paints rather
 * than hold them, so the paints must outlive the list.
 */
#include "game/character/HumanoidFigure.h"

#include "game/character/HumanoidLooks.h"

namespace game {
namespace {

using engine::Vec3;
using Shape = HumanoidParts::Shape;

// Capsules lie along their bone, which points along x for the arms.
constexpr Vec3 kAlongX{0.0f, 0.0f, 90.0f};
constexpr Vec3 kNoTurn{0.0f};

void AddHead(const HumanoidLook& look, std::vector<HumanoidPiece>& pieces) {
    // Positions and sizes are multiplied by the same factor, so eyes, hair and cap keep their
    // places on a larger or smaller head.
    const float h = look.head;
    const HumanoidBone head = HumanoidBone::Head;
    pieces.push_back({head,
                      "Head",
                      Shape::Sphere,
                      look.skin,
                      {0.0f, 0.15f * h, 0.005f},
                      kNoTurn,
                      Vec3(0.24f, 0.27f, 0.25f) * h});
    // The character's left is at negative x, so side -1 puts the left eye at -0.05.
    for (float side : {-1.0f, 1.0f}) {
        pieces.push_back({head, side < 0.0f ? "Left Eye" : "Right Eye", Shape::Sphere,
                          &HumanoidEyePaint(), Vec3(0.05f * side, 0.17f, 0.11f) * h, kNoTurn,
                          Vec3(0.042f * h)});
    }
    // Both a style and a paint are needed; a look without a hair paint is left bald whatever its
    // style.
    if (look.hairStyle != HairStyle::None && look.hair) {
        pieces.push_back({head, "Hair", Shape::Sphere, look.hair, Vec3(0.0f, 0.215f, -0.02f) * h,
                          kNoTurn, Vec3(0.255f, 0.185f, 0.27f) * h});
    }
    // This comes on top of the hair piece above, since a ponytail also counts as a style other
    // than None. The turn of 25 degrees about x swings the lower end backwards, away from the
    // neck.
    if (look.hairStyle == HairStyle::Ponytail && look.hair) {
        pieces.push_back({head,
                          "Ponytail",
                          Shape::Capsule,
                          look.hair,
                          Vec3(0.0f, 0.14f, -0.15f) * h,
                          {25.0f, 0.0f, 0.0f},
                          Vec3(0.08f, 0.09f, 0.08f) * h});
    }
    // The cap is a centimetre wider than the hair (0.265 against 0.255), so it covers the hair at
    // the sides instead of cutting into it.
    if (look.cap) {
        pieces.push_back({head, "Cap", Shape::Sphere, look.cap, Vec3(0.0f, 0.23f, -0.005f) * h,
                          kNoTurn, Vec3(0.265f, 0.15f, 0.275f) * h});
        pieces.push_back({head, "Visor", Shape::Sphere, look.cap, Vec3(0.0f, 0.215f, 0.12f) * h,
                          kNoTurn, Vec3(0.215f, 0.027f, 0.16f) * h});
    }
}

void AddArm(const HumanoidLook& look, bool left, std::vector<HumanoidPiece>& pieces) {
    // The bones' axes are the same on both sides, so the left arm reaches along negative x and its
    // offsets need the sign.
    const float side = left ? -1.0f : 1.0f;
    // Scales the thickness of the capsules but not their length, the middle number, so the joints
    // still meet on stocky or thin limbs.
    const float l = look.limbs;
    const HumanoidBone upper = left ? HumanoidBone::LeftUpperArm : HumanoidBone::RightUpperArm;
    const HumanoidBone lower = left ? HumanoidBone::LeftLowerArm : HumanoidBone::RightLowerArm;
    pieces.push_back({upper,
                      left ? "Left Upper Arm" : "Right Upper Arm",
                      Shape::Capsule,
                      look.shirt,
                      {0.135f * side, 0.0f, 0.0f},
                      kAlongX,
                      {0.105f * l, 0.16f, 0.105f * l}});
    pieces.push_back({lower,
                      left ? "Left Lower Arm" : "Right Lower Arm",
                      Shape::Capsule,
                      look.longSleeves ? look.shirt : look.skin,
                      {0.13f * side, 0.0f, 0.0f},
                      kAlongX,
                      {0.085f * l, 0.15f, 0.085f * l}});
    // There is no hand bone: the hand rides on the lower arm, beyond the forearm's centre, and
    // keeps its size whatever the limb thickness.
    pieces.push_back({lower,
                      left ? "Left Hand" : "Right Hand",
                      Shape::Sphere,
                      look.skin,
                      {0.29f * side, 0.0f, 0.0f},
                      kNoTurn,
                      {0.085f, 0.1f, 0.09f}});
}

void AddLeg(const HumanoidLook& look, bool left, std::vector<HumanoidPiece>& pieces) {
    // Legs hang along y, the capsule's own axis, so they need neither a turn nor a sign for the
    // side.
    const float l = look.limbs;
    const HumanoidBone upper = left ? HumanoidBone::LeftUpperLeg : HumanoidBone::RightUpperLeg;
    const HumanoidBone lower = left ? HumanoidBone::LeftLowerLeg : HumanoidBone::RightLowerLeg;
    // The shoe's centre lies 4.5 cm ahead of this bone, so its 24 cm reach 16.5 cm forward and 7.5
    // cm back.
    const HumanoidBone foot = left ? HumanoidBone::LeftFoot : HumanoidBone::RightFoot;
    pieces.push_back({upper,
                      left ? "Left Upper Leg" : "Right Upper Leg",
                      Shape::Capsule,
                      look.trousers,
                      {0.0f, -0.2f, 0.0f},
                      kNoTurn,
                      {0.15f * l, 0.25f, 0.15f * l}});
    pieces.push_back({lower,
                      left ? "Left Lower Leg" : "Right Lower Leg",
                      Shape::Capsule,
                      look.trousers,
                      {0.0f, -0.2f, 0.0f},
                      kNoTurn,
                      {0.115f * l, 0.23f, 0.115f * l}});
    // The foot bone sits 7 cm above the ground: the shoe fills that gap exactly.
    pieces.push_back({foot,
                      left ? "Left Shoe" : "Right Shoe",
                      Shape::Box,
                      look.shoes,
                      {0.0f, -0.035f, 0.045f},
                      kNoTurn,
                      {0.1f, 0.07f, 0.24f}});
}

}  // namespace

std::vector<HumanoidPiece> FigurePieces(const HumanoidLook& look) {
    std::vector<HumanoidPiece> pieces;
    // Build widens the trunk and belly deepens it, while the height stays fixed to fit the bones.
    // A build of 1.5 makes the hips 0.48 wide instead of 0.32.
    pieces.push_back({HumanoidBone::Pelvis,
                      "Hips",
                      Shape::Capsule,
                      look.trousers,
                      {0.0f, -0.01f, 0.0f},
                      kNoTurn,
                      {0.32f * look.build, 0.12f, 0.2f * look.belly}});
    // Uses the same two factors as the hips, so the two pieces grow together and the waist keeps
    // its shape.
    pieces.push_back({HumanoidBone::Spine,
                      "Torso",
                      Shape::Capsule,
                      look.shirt,
                      {0.0f, 0.22f, 0.0f},
                      kNoTurn,
                      {0.36f * look.build, 0.25f, 0.22f * look.belly}});
    AddHead(look, pieces);
    AddArm(look, true, pieces);
    AddArm(look, false, pieces);
    AddLeg(look, true, pieces);
    AddLeg(look, false, pieces);
    return pieces;
}

}  // namespace game
