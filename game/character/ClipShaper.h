#pragma once

#include "engine/anim/AnimationClip.h"
#include "engine/math/Math.h"
#include "game/character/HumanoidSkeleton.h"

#include <cmath>
#include <initializer_list>
#include <numbers>
#include <utility>

namespace game {

// Writes a humanoid clip's keys from shapes of its phase (0 at the start, 1 at the end).
//
// Turns are rest-relative bone rotations. In the T-pose every bone's axes are the body's: x to
// the character's right, y up, z forward. So, for the left side: a leg swings forward with a
// negative turn about x and a knee bends with a positive one; an arm lowers with a positive turn
// about z and swings forward (once lowered) with a negative one about x; an elbow bends with a
// positive turn about y; the spine leans forward with a positive turn about x and turns the
// left shoulder forward with a positive one about y. The right side is the mirror image.
class ClipShaper {
public:
    static constexpr float kTau = 2.0f * std::numbers::pi_v<float>;
    // How far an arm at rest is lowered from the T-pose: a little away from the body rather than
    // straight down through the hips.
    static constexpr float kArmDown = 76.0f;

    explicit ClipShaper(engine::AnimationClip& clip) : clip_(clip) {}

    // A shaper into the same clip that writes every pose mirrored: left bones become right ones,
    // turns and sideways offsets their mirror images (a left punch becomes a right one).
    ClipShaper Mirrored() const {
        ClipShaper mirrored(clip_);
        mirrored.mirrored_ = !mirrored_;
        return mirrored;
    }

    // Keys `bone` at `steps` even steps from shape(phase) → Quat, phase in [0, 1); a looping clip
    // closes the cycle by itself, a one-shot clip also gets the key at phase 1.
    template <class Shape>
    void Turn(HumanoidBone bone, int steps, Shape shape) {
        ForEachStep(steps, [&](float phase) { AddTurn(bone, phase, shape(phase)); });
    }
    // The left bone from `shape`, the right one from its mirror image `lag` of a pass later.
    template <class Shape>
    void TurnBoth(HumanoidBone left, HumanoidBone right, int steps, float lag, Shape shape) {
        Turn(left, steps, shape);
        Turn(right, steps, [&](float phase) { return Mirror(shape(Wrap(phase + lag))); });
    }
    // Offsets of the bone from its rest position, in its parent's axes.
    template <class Shape>
    void Shift(HumanoidBone bone, int steps, Shape shape) {
        ForEachStep(steps, [&](float phase) { AddShift(bone, phase, shape(phase)); });
    }

    // Keys at given phases.
    void Turns(HumanoidBone bone, std::initializer_list<std::pair<float, engine::Quat>> keys) {
        for (const auto& [phase, turn] : keys) {
            AddTurn(bone, phase, turn);
        }
    }
    // The left bone's keys, and their mirror images for the right bone.
    void TurnsBoth(HumanoidBone left, HumanoidBone right,
                   std::initializer_list<std::pair<float, engine::Quat>> keys) {
        for (const auto& [phase, turn] : keys) {
            AddTurn(left, phase, turn);
            AddTurn(right, phase, Mirror(turn));
        }
    }
    void Shifts(HumanoidBone bone, std::initializer_list<std::pair<float, engine::Vec3>> keys) {
        for (const auto& [phase, offset] : keys) {
            AddShift(bone, phase, offset);
        }
    }

    // Euler degrees in the engine's z-x-y order.
    static engine::Quat Euler(float x, float y, float z) {
        return engine::math::FromEuler({x, y, z});
    }
    // The left upper arm lowered by `down` degrees from the T-pose, swung `forward`, and turned
    // `inward` about its own length (which brings a bent forearm across the body).
    static engine::Quat LeftArm(float down, float forward, float inward = 0.0f) {
        return Euler(-forward, 0.0f, down) * engine::math::AngleAxis(inward, engine::math::kRight);
    }
    // The same turn seen in a mirror across the body's middle plane.
    static engine::Quat Mirror(const engine::Quat& turn) {
        return engine::Quat(turn.w, turn.x, -turn.y, -turn.z);
    }
    static float Wave(float phase, float cycles = 1.0f) { return std::sin(kTau * cycles * phase); }
    static float Swing(float phase, float cycles = 1.0f) { return std::cos(kTau * cycles * phase); }

private:
    // Back into the pass: a looping clip's phase 1 is its phase 0, but a one-shot's is its end.
    float Wrap(float phase) const {
        const float wrapped = phase - std::floor(phase);
        return !clip_.loop() && wrapped == 0.0f && phase > 0.0f ? 1.0f : wrapped;
    }
    static HumanoidBone OtherSide(HumanoidBone bone);

    void AddTurn(HumanoidBone bone, float phase, const engine::Quat& turn) {
        clip_.AddRotationKey(BoneName(mirrored_ ? OtherSide(bone) : bone), phase * clip_.length(),
                             mirrored_ ? Mirror(turn) : turn);
    }
    void AddShift(HumanoidBone bone, float phase, const engine::Vec3& offset) {
        clip_.AddOffsetKey(BoneName(mirrored_ ? OtherSide(bone) : bone), phase * clip_.length(),
                           mirrored_ ? engine::Vec3(-offset.x, offset.y, offset.z) : offset);
    }

    template <class Step>
    void ForEachStep(int steps, Step step) {
        const int last = clip_.loop() ? steps - 1 : steps;
        for (int i = 0; i <= last; ++i) {
            step(static_cast<float>(i) / static_cast<float>(steps));
        }
    }

    engine::AnimationClip& clip_;
    bool mirrored_ = false;
};

}  // namespace game
