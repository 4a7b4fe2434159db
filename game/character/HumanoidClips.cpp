/*
 * Keeps one table of clips and makes live clips from it. EnsureHumanoidClips creates a clip for
 * each name not found yet and has the row's function write the keys through a shaper. The list of
 * names is derived from the same table at compile time, so the two cannot drift apart.
 */
#include "game/character/HumanoidClips.h"

#include "engine/anim/AnimationClip.h"
#include "game/character/ClipShaper.h"
#include "game/character/HumanoidClipShapes.h"

#include <array>
#include <string>

namespace game {
namespace {

namespace names = humanoid_clips;

struct ClipRecipe {
    std::string_view name;
    float length;
    bool loop;
    // A plain function pointer: a lambda used here must capture nothing.
    void (*shape)(ClipShaper&);
};

// Keep the count equal to the rows: a missing row would leave an entry with a null shape, which
// EnsureHumanoidClips would call.
constexpr std::array<ClipRecipe, 16> kRecipes{{
    {names::kIdle, 2.0f, true, ShapeIdle},
    {names::kWalk, 1.0f, true, ShapeWalk},
    {names::kRun, 0.7f, true, ShapeRun},
    {names::kDance, 1.2f, true, ShapeDance},
    {names::kPunchLeft, 0.6f, false, ShapePunchLeft},
    {names::kPunchRight, 0.6f, false,
     [](ClipShaper& shaper) {
         // The shape functions take a non-const reference, so the mirrored shaper needs a name.
         ClipShaper mirrored = shaper.Mirrored();
         ShapePunchLeft(mirrored);
     }},
    {names::kBite, 0.9f, false, ShapeBite},
    {names::kDead, 1.5f, false, ShapeDead},
    {names::kWave, 1.2f, true, ShapeWave},
    {names::kKick, 0.8f, false, ShapeKick},
    {names::kSwing, 1.0f, false, ShapeSwing},
    {names::kTexting, 2.0f, true, ShapeTexting},
    {names::kHappy, 1.0f, false, ShapeHappy},
    {names::kDisappointed, 1.2f, false, ShapeDisappointed},
    {names::kFalling, 0.8f, true, ShapeFalling},
    {names::kJumping, 0.9f, false, ShapeJumping},
}};

constexpr std::array<std::string_view, kRecipes.size()> kNames = [] {
    std::array<std::string_view, kRecipes.size()> out{};
    for (std::size_t i = 0; i < kRecipes.size(); ++i) {
        out[i] = kRecipes[i].name;
    }
    return out;
}();

}  // namespace

std::span<const std::string_view> HumanoidClipNames() {
    return kNames;
}

void EnsureHumanoidClips() {
    for (const ClipRecipe& recipe : kRecipes) {
        if (engine::AnimationClip::Find(recipe.name)) {
            continue;
        }
        engine::AnimationClip* clip =
            engine::AnimationClip::Create(std::string(recipe.name), recipe.length, recipe.loop);
        ClipShaper shaper(*clip);
        recipe.shape(shaper);
    }
}

}  // namespace game
