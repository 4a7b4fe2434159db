/*
 * Picks a random controller from a list at creation and gives it to the animator on the same
 * object.
 */
#include "game/zombie/AnimatorRandomizer.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/reflect/ComponentRegistry.h"

namespace game {

void AnimatorRandomizer::Awake() {
    engine::Component::Awake();
    auto* animator = GetComponent<engine::Animator>();
    if (!animator || animatorCandidates.empty()) {
        return;
    }
    // The upper bound must be exclusive: with 3 candidates the index is 0, 1 or 2. A controller
    // listed twice is twice as likely to be drawn.
    const int index = engine::Random::Range(0, static_cast<int>(animatorCandidates.size()));
    animator->SetController(animatorCandidates[static_cast<std::size_t>(index)].get());
}

void RegisterAnimatorRandomizer(engine::ComponentRegistry& registry) {
    registry.Add<AnimatorRandomizer>("AnimatorRandomizer")
        .Field("animatorCandidates", &AnimatorRandomizer::animatorCandidates,
               "controllers to choose one from at creation; empty keeps the authored one")
        .Requires<engine::Animator>();
}

}  // namespace game
