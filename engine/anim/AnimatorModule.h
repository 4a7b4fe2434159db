#pragma once

#include "engine/core/Runtime.h"

#include <cstddef>
#include <vector>

namespace engine {

class Animator;

// The runtime's animators. Registers one FramePhase::Animation system that advances every live
// animator once with the frame's delta time, in the order the animators were enabled (one that
// is enabled again moves to the end). Animators join in OnEnable and leave in OnDisable.
class AnimatorModule : public RuntimeModule {
public:
    explicit AnimatorModule(Runtime& runtime);
    ~AnimatorModule() override;
    AnimatorModule(const AnimatorModule&) = delete;
    AnimatorModule& operator=(const AnimatorModule&) = delete;

    // Animators currently enabled and active.
    std::size_t liveCount() const { return animators_.size() - deadSlots_; }

private:
    friend class Animator;

    void Add(Animator* animator);
    void Remove(Animator* animator);
    void Advance(float deltaTime);

    Runtime& runtime_;
    int systemId_;
    // Removal leaves a null slot, compacted before the next pass, so removing stays O(1).
    std::vector<Animator*> animators_;
    std::size_t deadSlots_ = 0;
};

}  // namespace engine
