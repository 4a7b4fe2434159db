/*
 * Schedules the ending performance once, in Start(), as one sequence of marks measured from
 * start-up. A callback at the turn's mark records the angles, a tween at that mark applies them,
 * and a last callback switches to the dance. The callbacks and the tween share their state through
 * captured copies and one shared HalfTurn, with no use of the component itself.
 */
#include "game/zombie/TurnAndWave.h"

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/reflect/ComponentRegistry.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tween.h"
#include "game/runner/RunCharacterAnimationController.h"

#include <memory>

namespace game {

using engine::Vec3;
using Character = RunCharacterAnimationController;

namespace {

// The local Euler angles the turn starts from and the short way to its end, per angle.
struct HalfTurn {
    Vec3 from{0.0f};
    Vec3 delta{0.0f};
};

// Runs when the turn's mark is reached and not in Start(), so the angles are those the performer
// has by then. DeltaAngle picks the short way for each axis: from 350 to 10 degrees it gives 20,
// not -340.
void StartTurn(engine::Animator* animator, engine::Transform* performer, HalfTurn& turn) {
    if (animator) {
        animator->SetBool(Character::AnimatorParam_IsRunning, false);
        animator->SetBool(Character::AnimatorParam_IsWalking, true);
    }
    const Vec3 world = performer->eulerAngles();
    const Vec3 to{world.x, world.y + 180.0f, world.z};
    turn.from = performer->localEulerAngles();
    for (int axis = 0; axis < 3; ++axis) {
        turn.delta[axis] = engine::math::DeltaAngle(turn.from[axis], to[axis]);
    }
}

void Dance(engine::Animator* animator,
           const std::vector<engine::Ref<engine::ParticleSystem>>& smokeEffects) {
    if (animator) {
        animator->SetBool(Character::AnimatorParam_IsWalking, false);
        animator->SetBool(Character::AnimatorParam_IsWaving, false);
        animator->SetBool(Character::AnimatorParam_IsDancing, true);
    }
    for (const engine::Ref<engine::ParticleSystem>& smoke : smokeEffects) {
        if (smoke) {
            smoke->Play();
        }
    }
}

}  // namespace

// Fetched here because Start() copies the reference into the timeline's callbacks.
void TurnAndWave::Awake() {
    engine::Component::Awake();
    _animator = GetComponent<engine::Animator>();
}

void TurnAndWave::Start() {
    engine::Component::Start();
    engine::Transform* performer = transform();
    engine::Ref<engine::Animator> animator = _animator;
    // Written by the callback and read by the tween long after Start() has returned, so the
    // lambdas hold it jointly.
    auto turn = std::make_shared<HalfTurn>();

    engine::Sequence timeline = engine::Sequence::Create(performer);
    // One beat is 60 / 116 = 0.517 s, so the music starts at about 0.78 s. The reference is tested
    // again inside the callback because the source may be gone by then.
    if (bgm) {
        timeline.InsertCallback(Beat1_2 + Beat1, [music = bgm] {
            if (music) {
                music->Play();
            }
        });
    }
    engine::Ref<engine::Transform> target(performer);
    // Inserted ahead of the tween at the same mark. A tween step taken before this callback would
    // apply the zeros HalfTurn starts with and snap the performer's rotation.
    timeline.InsertCallback(
        Beat18, [animator, target, turn] { StartTurn(animator.get(), target.get(), *turn); });
    // Driven by the timeline from the turn's mark, reading its angles from the callback above.
    timeline.Insert(Beat18, engine::Tween::Float([] { return 0.0f; },
                                                 [target, turn](float progress) {
                                                     target->SetLocalEulerAngles(
                                                         turn->from + turn->delta * progress);
                                                 },
                                                 1.0f, Beat4, performer)
                                .SetEase(engine::Ease::InOutSine));
    // 18 + 4 + 12 = 34 beats, about 17.6 s after start-up.
    timeline.InsertCallback(Beat18 + Beat4 + Beat12,
                            [animator, smoke = smokeEffects] { Dance(animator.get(), smoke); });
}

void RegisterTurnAndWave(engine::ComponentRegistry& registry) {
    registry.Add<TurnAndWave>("TurnAndWave")
        .Field("bgm", &TurnAndWave::bgm, "the music, started 1.5 beats in")
        .Field("smokeEffects", &TurnAndWave::smokeEffects,
               "particle systems that burst as the dance starts")
        .Requires<engine::Animator>();
}

}  // namespace game
