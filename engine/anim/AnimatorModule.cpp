#include "engine/anim/AnimatorModule.h"

#include "engine/anim/Animator.h"

namespace engine {

AnimatorModule::AnimatorModule(Runtime& runtime)
    : runtime_(runtime),
      systemId_(runtime.AddSystem(FramePhase::Animation,
                                  [this](float deltaTime) { Advance(deltaTime); })) {}

AnimatorModule::~AnimatorModule() {
    runtime_.RemoveSystem(systemId_);
}

void AnimatorModule::Add(Animator* animator) {
    animator->moduleSlot_ = static_cast<int>(animators_.size());
    animators_.push_back(animator);
}

void AnimatorModule::Remove(Animator* animator) {
    const auto slot = static_cast<std::size_t>(animator->moduleSlot_);
    // A module made anew after shutdown never listed this animator.
    if (animator->moduleSlot_ < 0 || slot >= animators_.size() || animators_[slot] != animator) {
        return;
    }
    animators_[slot] = nullptr;
    animator->moduleSlot_ = -1;
    ++deadSlots_;
}

void AnimatorModule::Advance(float deltaTime) {
    if (deadSlots_ > 0) {
        std::erase(animators_, nullptr);
        for (std::size_t i = 0; i < animators_.size(); ++i) {
            animators_[i]->moduleSlot_ = static_cast<int>(i);
        }
        deadSlots_ = 0;
    }
    // Advancing runs no game code, so the list cannot change during the pass.
    for (Animator* animator : animators_) {
        animator->Advance(deltaTime);
    }
}

}  // namespace engine
