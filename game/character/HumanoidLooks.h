#pragma once

#include "engine/math/Color.h"

#include <span>
#include <string_view>

namespace game {

// A named colour of the humanoid palette: every body part painted with it, on every body, shares
// one material, which is what lets a crowd draw in a few instanced calls.
struct HumanoidPaint {
    std::string_view name;
    engine::Color color;
};

enum class HairStyle { None, Short, Ponytail };

// One body variant: its colours and its proportions (factors of the average figure's widths; the
// bones, and so the height, are the same for all).
struct HumanoidLook {
    std::string_view name;
    const HumanoidPaint* skin;
    const HumanoidPaint* shirt;
    const HumanoidPaint* trousers;
    const HumanoidPaint* shoes;
    HairStyle hairStyle;
    const HumanoidPaint* hair;  // none for bald heads
    const HumanoidPaint* cap;   // none: bare head
    bool longSleeves;
    float build;  // shoulders and hips
    float belly;  // torso depth
    float limbs;  // arm and leg thickness
    float head;   // head size
};

// The variants a HumanoidBody picks from, by index.
std::span<const HumanoidLook> HumanoidLooks();
const HumanoidPaint& HumanoidEyePaint();

}  // namespace game
