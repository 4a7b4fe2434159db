#pragma once

#include "engine/core/DataAsset.h"
#include "engine/math/Math.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// A bone's turn and shift away from its rest pose: the animator poses a bone at
// rest rotation × `rotation`, and at rest position + `offset` (in the parent's axes).
struct BonePose {
    Quat rotation = math::Identity();
    Vec3 offset{0.0f};
};

// The keyframes of one bone, found by name. Keys are kept sorted by time; a curve without
// rotation (or offset) keys keeps the bone at its rest rotation (or position).
struct BoneCurve {
    struct RotationKey {
        float time;
        Quat rotation;
    };
    struct OffsetKey {
        float time;
        Vec3 offset;
    };
    std::string bone;
    std::vector<RotationKey> rotations;
    std::vector<OffsetKey> offsets;
};

// A pose over time for bones named in a hierarchy, relative to each bone's rest pose, so that
// one clip fits bodies of any proportions. Rotations interpolate by slerp, offsets linearly.
// A looping clip wraps time into [0, length) and interpolates from its last key back to its
// first; a one-shot clip clamps time to [0, length] and holds its end keys.
//
// Live clips can be found by name (the animator resolves its states' motions that way); every
// edit bumps `version()`, so users that index the curves can tell when to look again.
class AnimationClip : public DataAsset {
public:
    AnimationClip();
    ~AnimationClip() override;

    // A registered clip with this name, length and loop flag, and no curves.
    static AnimationClip* Create(std::string name, float length, bool loop);
    // The first live clip of that name (not marked for destruction), or none.
    static AnimationClip* Find(std::string_view name);
    // Grows whenever a clip is made or removed, so that lookups by name can be cached.
    static std::uint64_t registryGeneration();

    // Seconds; a clip of length <= 0 samples its keys at time 0.
    float length() const { return length_; }
    void SetLength(float seconds);
    bool loop() const { return loop_; }
    void SetLoop(bool loop);

    // A key at `time` replaces the key already there.
    void AddRotationKey(std::string_view bone, float time, const Quat& rotation);
    // Euler angles in degrees, in the engine's z-x-y order.
    void AddEulerKey(std::string_view bone, float time, const Vec3& degrees);
    void AddOffsetKey(std::string_view bone, float time, const Vec3& offset);

    // In the order their bones were first keyed.
    const std::vector<BoneCurve>& curves() const { return curves_; }
    // Index into curves(), or -1.
    int FindCurve(std::string_view bone) const;
    std::uint64_t version() const { return version_; }

    // `time` wrapped or clamped into the clip.
    float LocalTime(float time) const;
    BonePose SampleCurve(std::size_t curve, float time) const;
    // One pose per curve, in curve order; `poses` must hold curves().size() entries.
    void Sample(float time, std::span<BonePose> poses) const;

private:
    BoneCurve& CurveFor(std::string_view bone);

    float length_ = 1.0f;
    bool loop_ = true;
    std::vector<BoneCurve> curves_;
    std::uint64_t version_ = 0;
};

}  // namespace engine
