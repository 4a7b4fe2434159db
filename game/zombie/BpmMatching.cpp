/*
 * Multiplies three playback factors of the animator on the same object by one tempo ratio at
 * creation.
 */
#include "game/zombie/BpmMatching.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/reflect/ComponentRegistry.h"
#include "game/runner/RunCharacterAnimationController.h"

namespace game {

void BpmMatching::Awake() {
    engine::Component::Awake();
    _animator = GetComponent<engine::Animator>();
    if (!_animator) {
        return;
    }
    // A targetBpm of 150 gives 1.25, which turns a factor of 0.8 into 1.0.
    const float ratio = targetBpm / BaseBpm_;
    for (const char* parameter : {RunCharacterAnimationController::AnimatorParam_WalkMultiplier,
                                  RunCharacterAnimationController::AnimatorParam_RunMultiplier,
                                  AnimatorParam_DanceMultiplier}) {
        // Scaling the present value keeps the proportions between the factors. It also means a
        // second pass would compound: 1.25 twice gives 1.5625.
        _animator->SetFloat(parameter, _animator->GetFloat(parameter) * ratio);
    }
}

void RegisterBpmMatching(engine::ComponentRegistry& registry) {
    registry.Add<BpmMatching>("BpmMatching")
        .Field("targetBpm", &BpmMatching::targetBpm,
               "beats per minute of the music the clips keep time with (authored at 120)")
        .Range(1, 1000)
        .Requires<engine::Animator>();
}

}  // namespace game
