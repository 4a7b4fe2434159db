#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"

#include <vector>

namespace engine {
class AnimatorController;
class ComponentRegistry;
}  // namespace engine

namespace game {

// Gives the animator beside it one of the candidate controllers, drawn uniformly from the
// engine's Random at creation, so that copies of one figure move differently. Without
// candidates the authored controller stays.
class AnimatorRandomizer : public engine::Component {
public:
    std::vector<engine::Ref<engine::AnimatorController>> animatorCandidates;

    void Awake() override;
};

// Registers AnimatorRandomizer ("animatorCandidates", controller assets; needs an Animator).
void RegisterAnimatorRandomizer(engine::ComponentRegistry& registry);

}  // namespace game
