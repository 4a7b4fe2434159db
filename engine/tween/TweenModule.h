#pragma once

#include "engine/core/Runtime.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace engine {

namespace tween_detail {
class Playable;
}

// The runtime's tweens and sequences. Registers one FramePhase::AfterUpdate system that advances
// each of them once per frame by the frame's game time (Time::deltaTime; the unscaled time for
// those that ignore the time scale), in the order they were created.
//
// A tween or sequence created before the tween phase of a frame has its first update in that
// frame; one created during the tween phase (in a completion callback, say) or later in the
// frame has it in the next frame. The per-frame update allocates nothing.
class TweenModule : public RuntimeModule {
public:
    explicit TweenModule(Runtime& runtime);
    ~TweenModule() override;
    TweenModule(const TweenModule&) = delete;
    TweenModule& operator=(const TweenModule&) = delete;

    // Tweens and sequences waiting for or in play, counting each sequence once.
    std::size_t playingCount() const;

    void Add(std::shared_ptr<tween_detail::Playable> playable);

private:
    void Advance(float deltaTime);

    Runtime& runtime_;
    int systemId_;
    std::vector<std::shared_ptr<tween_detail::Playable>> playing_;
    // Created while the list above is being advanced; joins it after the pass.
    std::vector<std::shared_ptr<tween_detail::Playable>> incoming_;
    bool advancing_ = false;
};

}  // namespace engine
