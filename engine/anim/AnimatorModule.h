#pragma once

#include "engine/anim/Animator.h"
#include "engine/core/LiveList.h"
#include "engine/core/Runtime.h"

#include <cstddef>

namespace engine {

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
    std::size_t liveCount() const { return animators_.size(); }

private:
    friend class Animator;

    void Add(Animator* animator);
    void Remove(Animator* animator);
    void Advance(float deltaTime);

    Runtime& runtime_;
    int systemId_;
    LiveList<Animator, &Animator::moduleSlot_> animators_;
};

}  // namespace engine
