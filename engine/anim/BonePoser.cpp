/*
 * Turns a state and its normalized time into local rotations and positions on the bones under a
 * root. Pose drives the work: it looks clips up again when the clip registry has changed, rebinds
 * bones when a binding is out of date, then samples the clip and blends it with the pose kept by
 * BeginFade. The stale flag links these steps, since SetMotions, Rebind, ResolveClips and a
 * changed clip version all just set it and leave the binding to the next Pose.
 */
#include "engine/anim/BonePoser.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// The root itself is never a match. A child's whole subtree is searched before its next sibling,
// so a match deep under the first child wins over a direct second child of that name.
Transform* FindDescendant(const Transform& root, std::string_view name) {
    for (Transform* child : root.children()) {
        // A subtree on its way out (a body that lost the choice among several) binds nothing.
        if (child->gameObject()->IsMarkedForDestroy()) {
            continue;
        }
        if (child->gameObject()->name() == name) {
            return child;
        }
        if (Transform* found = FindDescendant(*child, name)) {
            return found;
        }
    }
    return nullptr;
}

}  // namespace

void BonePoser::SetMotions(std::vector<std::string> motions) {
    motions_ = std::move(motions);
    clips_.assign(motions_.size(), {});
    boundVersions_.assign(motions_.size(), 0);
    resolved_ = false;
    // The bound bones are kept on purpose: the next Bind carries their rest poses over.
    stale_ = true;
    fading_ = false;
}

// Called during a running fade, this captures the half-blended pose, so the new fade starts
// without a jump. With no bones bound there is nothing to fade from.
void BonePoser::BeginFade() {
    for (Bone& bone : bones_) {
        if (const Transform* transform = bone.transform.get()) {
            bone.from = transform->localRotation();
            bone.fromPosition = transform->localPosition();
        }
    }
    fading_ = !bones_.empty();
    fadeElapsed_ = 0.0f;
}

void BonePoser::ResolveClips() {
    for (std::size_t state = 0; state < motions_.size(); ++state) {
        AnimationClip* found =
            motions_[state].empty() ? nullptr : AnimationClip::Find(motions_[state]);
        // Only a clip that really changed forces a rebind; unrelated clips coming or going cost
        // just this lookup.
        if (clips_[state].get() != found) {
            clips_[state] = found;
            stale_ = true;
        }
    }
    resolvedGeneration_ = AnimationClip::registryGeneration();
    resolved_ = true;
}

void BonePoser::Bind(const Transform& root) {
    std::vector<Bone> previous = std::move(bones_);
    bones_.clear();
    auto bind = [&](Transform* transform, std::string_view name) {
        auto same = [transform](const Bone& bone) { return bone.transform.get() == transform; };
        if (std::any_of(bones_.begin(), bones_.end(), same)) {
            return;
        }
        auto kept = std::find_if(previous.begin(), previous.end(), same);
        // Copying the old entry keeps its rest pose and fade start; reading the transform here
        // would take an animated pose for rest.
        if (kept != previous.end()) {
            bones_.push_back(*kept);
            return;
        }
        const Quat rotation = transform->localRotation();
        const Vec3 position = transform->localPosition();
        // A new bone's current pose serves as both rest pose and fade start, so it can join a fade
        // already under way.
        bones_.push_back({transform, std::string(name), rotation, position, rotation, position});
    };
    for (const Ref<AnimationClip>& clip : clips_) {
        for (std::size_t c = 0; clip && c < clip->curves().size(); ++c) {
            const std::string& name = clip->curves()[c].bone;
            const bool bound = std::any_of(bones_.begin(), bones_.end(),
                                           [&name](const Bone& bone) { return bone.name == name; });
            if (Transform* transform = bound ? nullptr : FindDescendant(root, name)) {
                bind(transform, name);
            }
        }
    }
    // Bones posed before stay bound, so that one no clip moves any more goes back to rest
    // rather than keep a stale pose, and never takes a pose for its rest pose.
    for (const Bone& bone : previous) {
        if (Transform* transform = bone.transform.get()) {
            bind(transform, bone.name);
        }
    }
    // One row per state, one column per bone: with 3 bones, state 2 and bone 1 use entry 2 * 3 + 1
    // = 7.
    curveOfBone_.assign(clips_.size() * bones_.size(), -1);
    for (std::size_t state = 0; state < clips_.size(); ++state) {
        const AnimationClip* clip = clips_[state].get();
        boundVersions_[state] = clip ? clip->version() : 0;
        for (std::size_t bone = 0; clip && bone < bones_.size(); ++bone) {
            curveOfBone_[state * bones_.size() + bone] = clip->FindCurve(bones_[bone].name);
        }
    }
    stale_ = false;
}

void BonePoser::Pose(const Transform& root, int state, double normalizedTime, float deltaTime) {
    if (state < 0 || static_cast<std::size_t>(state) >= clips_.size()) {
        return;
    }
    if (!resolved_ || AnimationClip::registryGeneration() != resolvedGeneration_) {
        ResolveClips();
    }
    const auto slot = static_cast<std::size_t>(state);
    const AnimationClip* clip = clips_[slot].get();
    if (clip && clip->version() != boundVersions_[slot]) {
        stale_ = true;
    }
    if (stale_) {
        Bind(root);
    }
    // Bones stay as they are, and a pending fade does not advance until a state with a clip is
    // posed.
    if (!clip) {
        return;
    }

    // Wrapped in double first: a long-running loop's time would lose its fraction as a float.
    const double passes = clip->loop() ? normalizedTime - std::floor(normalizedTime)
                                       : std::clamp(normalizedTime, 0.0, 1.0);
    const float time = static_cast<float>(passes) * clip->length();
    float weight = 1.0f;
    if (fading_) {
        // Time is added before weighting, so the first pose already moves: a frame of 0.05 s gives
        // weight 0.25.
        fadeElapsed_ += deltaTime;
        weight = std::min(fadeElapsed_ / kCrossFadeSeconds, 1.0f);
        fading_ = weight < 1.0f;
    }

    // A bone destroyed since the last pose makes way for the next of its name at once.
    if (!PoseBones(*clip, slot, time, weight)) {
        Bind(root);
        // Posing twice in a frame does no harm, as the result starts from rest and the weight is
        // already fixed.
        PoseBones(*clip, slot, time, weight);
    }
}

bool BonePoser::PoseBones(const AnimationClip& clip, std::size_t state, float time, float weight) {
    bool allThere = true;
    const int* curves = curveOfBone_.data() + state * bones_.size();
    for (std::size_t i = 0; i < bones_.size(); ++i) {
        Bone& bone = bones_[i];
        Transform* transform = bone.transform.get();
        if (!transform) {
            allThere = false;
            continue;
        }
        Quat rotation = bone.rest;
        Vec3 position = bone.restPosition;
        if (curves[i] >= 0) {
            const BonePose pose = clip.SampleCurve(static_cast<std::size_t>(curves[i]), time);
            // Built on the rest pose rather than the current one, so offsets do not add up from
            // frame to frame.
            rotation = bone.rest * pose.rotation;
            position += pose.offset;
        }
        if (weight < 1.0f) {
            rotation = glm::slerp(bone.from, rotation, weight);
            position = glm::mix(bone.fromPosition, position, weight);
        }
        if (transform->localRotation() != rotation) {
            transform->SetLocalRotation(rotation);
        }
        if (transform->localPosition() != position) {
            transform->SetLocalPosition(position);
        }
    }
    return allThere;
}

}  // namespace engine
