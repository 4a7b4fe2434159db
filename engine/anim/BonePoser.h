#pragma once

#include "engine/anim/AnimationClip.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class Transform;

// Poses the bones under an animator's object with the clip ("motion") of its current state.
//
// Clips are found by name among the live clips, lazily: a motion whose clip does not exist yet
// poses nothing until one with that name appears. Bones are the root's descendants named by the
// clips' curves (depth first, first match, passing over subtrees marked for destruction). A bone
// is bound with its local pose of that moment as its rest pose and stays bound, with that rest
// pose, until it is destroyed, even when no clip names it any more. Bindings are rebuilt when the
// motions change, a clip appears, changes or goes, a bound bone is destroyed, or on request.
// Curves naming no bone are skipped. Posing a bound set allocates nothing.
class BonePoser {
public:
    static constexpr float kCrossFadeSeconds = 0.2f;

    // One clip name per state; an empty name poses nothing in that state.
    void SetMotions(std::vector<std::string> motions);
    // Binds the bones anew at the next pose (after bones were added under the root).
    void Rebind() { stale_ = true; }
    // The bones' pose of this moment is blended into the next poses over kCrossFadeSeconds.
    void BeginFade();
    // Poses every bound bone for `state` at its normalized time: the clip at normalized time ×
    // clip length; bones the clip does not animate go back to rest. Writes only changed values.
    void Pose(const Transform& root, int state, double normalizedTime, float deltaTime);

private:
    struct Bone {
        Ref<Transform> transform;
        std::string name;
        Quat rest;
        Vec3 restPosition;
        Quat from;
        Vec3 fromPosition;
    };

    void ResolveClips();
    void Bind(const Transform& root);
    // False when a bound bone is gone (the others are posed all the same).
    bool PoseBones(const AnimationClip& clip, std::size_t state, float time, float weight);

    std::vector<std::string> motions_;
    std::vector<Ref<AnimationClip>> clips_;
    // Each state's clip version when the bindings were made.
    std::vector<std::uint64_t> boundVersions_;
    std::vector<Bone> bones_;
    // The curve of each bound bone in each state's clip (-1: none), state after state.
    std::vector<int> curveOfBone_;
    std::uint64_t resolvedGeneration_ = 0;
    bool resolved_ = false;
    bool stale_ = true;
    bool fading_ = false;
    float fadeElapsed_ = 0.0f;
};

}  // namespace engine
