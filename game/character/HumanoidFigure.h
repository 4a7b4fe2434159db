#pragma once

#include "engine/math/Math.h"
#include "game/character/HumanoidParts.h"
#include "game/character/HumanoidSkeleton.h"

#include <string_view>
#include <vector>

namespace game {

struct HumanoidLook;
struct HumanoidPaint;

// One shape of a figure, placed in its bone's frame: a unit mesh scaled to size.
struct HumanoidPiece {
    HumanoidBone bone;
    std::string_view name;
    HumanoidParts::Shape shape;
    const HumanoidPaint* paint;
    engine::Vec3 position;
    engine::Vec3 eulerDegrees;
    engine::Vec3 scale;
};

// The shapes that dress the bones in `look`: hips, torso, head with eyes (hair and cap when the
// look has them), arms with hands, legs with shoes. The shoes' soles touch y 0 of the body's root
// in the T-pose and the top of the head reaches about 1.8 m.
std::vector<HumanoidPiece> FigurePieces(const HumanoidLook& look);

}  // namespace game
