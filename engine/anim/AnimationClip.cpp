/*
 * Stores keyframes per bone and samples them into poses at a given time. Adding a key finds or
 * creates the bone's curve and inserts the key in time order, which the binary searches in
 * sampling depend on. Sampling first brings the time into the clip, then mixes the two keys around
 * it. All live clips are also listed in one shared registry, which serves lookup by name and
 * counts its own changes.
 */
#include "engine/anim/AnimationClip.h"

#include <algorithm>

namespace engine {
namespace {

// Clips in order of construction, not owned. A local static is built on first use, so even a clip
// made during static initialization finds the list ready.
std::vector<AnimationClip*>& LiveClips() {
    static std::vector<AnimationClip*> clips;
    return clips;
}

std::uint64_t& Generation() {
    static std::uint64_t generation = 0;
    return generation;
}

// Keeps the keys sorted and their times unique; only an exactly equal time counts as the same key.
template <class Key, class Value>
void Insert(std::vector<Key>& keys, float time, const Value& value) {
    auto at = std::lower_bound(keys.begin(), keys.end(), time,
                               [](const Key& key, float t) { return key.time < t; });
    if (at != keys.end() && at->time == time) {
        *at = Key{time, value};
    } else {
        keys.insert(at, Key{time, value});
    }
}

// Mixes the two keys around `time` by how far between them it lies; a looping clip pairs its last
// key with its first across the end, a one-shot clip holds its end keys.
template <class Key, class Mix>
auto Interpolate(const std::vector<Key>& keys, float time, float length, bool loop, Mix mix) {
    auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                 [](float t, const Key& key) { return t < key.time; });
    // A single key has no partner to mix with, so it is held at every time, looping or not.
    if (keys.size() == 1) {
        return mix(keys.front(), keys.front(), 0.0f);
    }
    const Key* from = nullptr;
    const Key* to = nullptr;
    float fromTime = 0.0f;
    float toTime = 0.0f;
    if (next == keys.begin() || next == keys.end()) {
        if (!loop) {
            const Key& held = next == keys.begin() ? keys.front() : keys.back();
            return mix(held, held, 0.0f);
        }
        from = &keys.back();
        to = &keys.front();
        // Moves one key by a clip length so that the pair lies in order around `time`. With length
        // 1 and keys at 0.2 and 0.8, time 0.1 runs from -0.2 to 0.2 (fraction 0.75) and time 0.9
        // from 0.8 to 1.2 (fraction 0.25).
        fromTime = next == keys.begin() ? from->time - length : from->time;
        toTime = next == keys.begin() ? to->time : to->time + length;
    } else {
        from = &*(next - 1);
        to = &*next;
        fromTime = from->time;
        toTime = to->time;
    }
    const float span = toTime - fromTime;
    // Keys beyond the clip's length can make the span across the loop zero or negative; `to` is
    // then taken whole, without a division.
    return mix(*from, *to, span > 0.0f ? (time - fromTime) / span : 1.0f);
}

}  // namespace

AnimationClip::AnimationClip() {
    LiveClips().push_back(this);
    ++Generation();
}

// The entry has to go with the clip, because Find reads through every pointer in the list.
AnimationClip::~AnimationClip() {
    std::erase(LiveClips(), this);
    ++Generation();
}

AnimationClip* AnimationClip::Create(std::string name, float length, bool loop) {
    auto* clip = DataAssets::Create<AnimationClip>();
    clip->SetName(std::move(name));
    clip->SetLength(length);
    clip->SetLoop(loop);
    return clip;
}

AnimationClip* AnimationClip::Find(std::string_view name) {
    for (AnimationClip* clip : LiveClips()) {
        if (clip->name() == name && !clip->IsMarkedForDestroy()) {
            return clip;
        }
    }
    return nullptr;
}

std::uint64_t AnimationClip::registryGeneration() {
    return Generation();
}

void AnimationClip::SetLength(float seconds) {
    length_ = seconds;
    ++version_;
}

void AnimationClip::SetLoop(bool loop) {
    loop_ = loop;
    ++version_;
}

// Every key is added through here, so this one bump covers them all. The reference holds only
// until another curve is appended, which may move the vector's storage.
BoneCurve& AnimationClip::CurveFor(std::string_view bone) {
    ++version_;
    const int found = FindCurve(bone);
    if (found >= 0) {
        return curves_[static_cast<std::size_t>(found)];
    }
    BoneCurve& added = curves_.emplace_back();
    added.bone = bone;
    return added;
}

void AnimationClip::AddRotationKey(std::string_view bone, float time, const Quat& rotation) {
    Insert(CurveFor(bone).rotations, time, glm::normalize(rotation));
}

void AnimationClip::AddEulerKey(std::string_view bone, float time, const Vec3& degrees) {
    AddRotationKey(bone, time, math::FromEuler(degrees));
}

void AnimationClip::AddOffsetKey(std::string_view bone, float time, const Vec3& offset) {
    Insert(CurveFor(bone).offsets, time, offset);
}

int AnimationClip::FindCurve(std::string_view bone) const {
    for (std::size_t i = 0; i < curves_.size(); ++i) {
        if (curves_[i].bone == bone) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

float AnimationClip::LocalTime(float time) const {
    // Also keeps a zero length from the wrap and a negative one from std::clamp, which needs its
    // bounds in order.
    if (length_ <= 0.0f) {
        return 0.0f;
    }
    return loop_ ? math::Repeat(time, length_) : std::clamp(time, 0.0f, length_);
}

BonePose AnimationClip::SampleCurve(std::size_t curve, float time) const {
    const BoneCurve& keys = curves_[curve];
    const float local = LocalTime(time);
    // Starts as the rest pose. An empty key list has to be skipped, since Interpolate reads the
    // first key.
    BonePose pose;
    if (!keys.rotations.empty()) {
        pose.rotation =
            Interpolate(keys.rotations, local, length_, loop_,
                        [](const BoneCurve::RotationKey& a, const BoneCurve::RotationKey& b,
                           float t) { return glm::slerp(a.rotation, b.rotation, t); });
    }
    if (!keys.offsets.empty()) {
        pose.offset = Interpolate(keys.offsets, local, length_, loop_,
                                  [](const BoneCurve::OffsetKey& a, const BoneCurve::OffsetKey& b,
                                     float t) { return glm::mix(a.offset, b.offset, t); });
    }
    return pose;
}

void AnimationClip::Sample(float time, std::span<BonePose> poses) const {
    // Extra poses are left untouched, and curves without a pose are not sampled.
    const std::size_t count = std::min(poses.size(), curves_.size());
    for (std::size_t i = 0; i < count; ++i) {
        poses[i] = SampleCurve(i, time);
    }
}

}  // namespace engine
