/*
 * Holds the fixed palette and the table of body variants built from it. Looks refer to paints by
 * address, and other code relies on identity: BuildFigureMesh groups submeshes by paint address,
 * HumanoidParts caches figures by look address and materials by paint name. Both tables therefore
 * live for the whole program.
 */
#include "game/character/HumanoidLooks.h"

#include <array>

namespace game {
namespace {

// Paint names must be unique: MaterialFor looks materials up by name, so a second paint with the
// same name would get the first one's colour.
constexpr HumanoidPaint kSkinLight{"Skin Light", {0.96f, 0.80f, 0.69f}};
constexpr HumanoidPaint kSkinTan{"Skin Tan", {0.86f, 0.64f, 0.47f}};
constexpr HumanoidPaint kSkinBrown{"Skin Brown", {0.60f, 0.40f, 0.26f}};
constexpr HumanoidPaint kSkinDark{"Skin Dark", {0.36f, 0.24f, 0.17f}};
constexpr HumanoidPaint kSkinZombie{"Skin Zombie", {0.56f, 0.70f, 0.44f}};

constexpr HumanoidPaint kRed{"Red", {0.86f, 0.20f, 0.18f}};
constexpr HumanoidPaint kYellow{"Yellow", {0.98f, 0.78f, 0.18f}};
constexpr HumanoidPaint kPink{"Pink", {0.95f, 0.50f, 0.70f}};
constexpr HumanoidPaint kOrange{"Orange", {0.98f, 0.52f, 0.12f}};
constexpr HumanoidPaint kPurple{"Purple", {0.46f, 0.28f, 0.62f}};
constexpr HumanoidPaint kBlue{"Blue", {0.16f, 0.36f, 0.86f}};

// The power-down's dull grey-blue: it reads as bad news next to the saturated shirts.
constexpr HumanoidPaint kSlate{"Slate", {0.376f, 0.384f, 0.431f}};
constexpr HumanoidPaint kDenim{"Denim", {0.20f, 0.30f, 0.56f}};
constexpr HumanoidPaint kCharcoal{"Charcoal", {0.22f, 0.22f, 0.25f}};
constexpr HumanoidPaint kKhaki{"Khaki", {0.76f, 0.68f, 0.48f}};
constexpr HumanoidPaint kMud{"Mud", {0.40f, 0.29f, 0.20f}};

constexpr HumanoidPaint kWhite{"White", {0.94f, 0.94f, 0.94f}};
// Serves as both shoes and hair, so changing it recolours both.
constexpr HumanoidPaint kBlack{"Black", {0.10f, 0.09f, 0.10f}};

constexpr HumanoidPaint kHairBrown{"Hair Brown", {0.36f, 0.21f, 0.10f}};
constexpr HumanoidPaint kHairBlonde{"Hair Blonde", {0.95f, 0.80f, 0.40f}};

constexpr HumanoidPaint kEye{"Eye", {0.05f, 0.05f, 0.08f}};

// The closing numbers are build, belly, limbs and head: Stocky is 1.22 times as broad as the
// average but has a head of 0.95. Bodies pick by index, so reordering the rows changes who looks
// like what.
constexpr std::array<HumanoidLook, 6> kLooks{{
    {"Runner", &kSkinLight, &kRed, &kDenim, &kWhite, HairStyle::Short, &kHairBrown, nullptr, false,
     1.0f, 1.0f, 1.0f, 1.0f},
    {"Cap", &kSkinTan, &kYellow, &kCharcoal, &kBlack, HairStyle::Short, &kBlack, &kBlue, false,
     1.1f, 1.15f, 1.1f, 1.0f},
    {"Ponytail", &kSkinLight, &kPink, &kDenim, &kWhite, HairStyle::Ponytail, &kHairBlonde, nullptr,
     false, 0.88f, 0.9f, 0.85f, 1.06f},
    {"Stocky", &kSkinDark, &kSlate, &kKhaki, &kBlack, HairStyle::None, nullptr, nullptr, true,
     1.22f, 1.3f, 1.2f, 0.95f},
    {"Hoodie", &kSkinBrown, &kOrange, &kCharcoal, &kWhite, HairStyle::Short, &kBlack, &kRed, true,
     1.0f, 1.0f, 0.95f, 1.0f},
    {"Zombie", &kSkinZombie, &kPurple, &kMud, &kBlack, HairStyle::Short, &kHairBrown, nullptr,
     false, 0.95f, 0.95f, 0.9f, 1.1f},
}};

}  // namespace

std::span<const HumanoidLook> HumanoidLooks() {
    return kLooks;
}

// Kept apart from the looks because eyes are the same on every body.
const HumanoidPaint& HumanoidEyePaint() {
    return kEye;
}

}  // namespace game
