/*
 * Steps the registered playables once per frame and compacts the list in the same pass. Add puts
 * new ones in playing_, or in incoming_ while a pass runs, and Advance joins the two afterwards.
 * Playables that stop are dropped from the list.
 */
#include "engine/tween/TweenModule.h"

#include "engine/core/Time.h"
#include "engine/tween/TweenState.h"

#include <algorithm>
#include <iterator>

namespace engine {

TweenModule::TweenModule(Runtime& runtime)
    : runtime_(runtime),
      systemId_(runtime.AddSystem(FramePhase::AfterUpdate, SystemOrder::Tweens,
                                  [this](float deltaTime) { Advance(deltaTime); })) {}

TweenModule::~TweenModule() {
    runtime_.RemoveSystem(systemId_);
}

std::size_t TweenModule::playingCount() const {
    auto playing = [](const auto& playable) { return playable->Alive() && !playable->nested; };
    return static_cast<std::size_t>(std::count_if(playing_.begin(), playing_.end(), playing) +
                                    std::count_if(incoming_.begin(), incoming_.end(), playing));
}

// Appending to playing_ during a pass would give the newcomer its first update in the same frame.
void TweenModule::Add(std::shared_ptr<tween_detail::Playable> playable) {
    (advancing_ ? incoming_ : playing_).push_back(std::move(playable));
}

void TweenModule::Advance(float deltaTime) {
    advancing_ = true;
    const float unscaled = Time::unscaledDeltaTime();
    // Compacts in place while advancing, so finishing tweens cost no allocation.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < playing_.size(); ++i) {
        tween_detail::Playable& playable = *playing_[i];
        const bool keep =
            !playable.nested && playable.Advance(playable.ignoreTimeScale ? unscaled : deltaTime);
        // With A, B and C where B ends, C moves to slot 1 and the erase below cuts from slot 2.
        if (keep) {
            if (kept != i) {
                playing_[kept] = std::move(playing_[i]);
            }
            ++kept;
        } else if (!playable.nested) {
            // Nested tweens skip this, since their sequence still needs the getter and setter.
            playable.Release();
        }
    }
    playing_.erase(playing_.begin() + static_cast<std::ptrdiff_t>(kept), playing_.end());
    advancing_ = false;
    if (!incoming_.empty()) {
        std::move(incoming_.begin(), incoming_.end(), std::back_inserter(playing_));
        incoming_.clear();
    }
}

}  // namespace engine
