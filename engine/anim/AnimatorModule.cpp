/*
 * Ties the frame loop to the enabled animators: construction registers a system that hands each
 * frame's delta time to the listed animators, and destruction removes it because its callback
 * captures this module.
 */
#include "engine/anim/AnimatorModule.h"

namespace engine {

AnimatorModule::AnimatorModule(Runtime& runtime)
    : runtime_(runtime),
      systemId_(runtime.AddSystem(FramePhase::Animation, SystemOrder::Animators,
                                  [this](float deltaTime) { Advance(deltaTime); })) {}

AnimatorModule::~AnimatorModule() {
    runtime_.RemoveSystem(systemId_);
}

void AnimatorModule::Add(Animator* animator) {
    animators_.Add(*animator);
}

void AnimatorModule::Remove(Animator* animator) {
    animators_.Remove(*animator);
}

void AnimatorModule::Advance(float deltaTime) {
    animators_.ForEach([deltaTime](Animator& animator) { animator.Advance(deltaTime); });
}

}  // namespace engine
