#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Animator;
class ComponentRegistry;
}  // namespace engine

namespace game {

// Rescales the walk, run and dance playback factors of the animator beside it once, at creation,
// by targetBpm / 120, so that clips authored at 120 beats per minute keep time with music at
// targetBpm. Later writes to those parameters replace the result. A controller given after
// creation (AnimatorRandomizer after this component) resets the factors: list the randomizer
// first.
class BpmMatching : public engine::Component {
public:
    static constexpr float BaseBpm_ = 120.0f;
    static constexpr const char* AnimatorParam_DanceMultiplier = "DanceMultiplier";

    float targetBpm = 120.0f;

    void Awake() override;

private:
    engine::Ref<engine::Animator> _animator;
};

// Registers BpmMatching ("targetBpm"; needs an Animator).
void RegisterBpmMatching(engine::ComponentRegistry& registry);

}  // namespace game
