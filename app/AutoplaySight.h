#pragma once

#include "app/AutoplaySteering.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"

#include <cstdint>
#include <vector>

namespace engine {
class Collider;
class GameObject;
}  // namespace engine

namespace game {
class StageItem;
struct RunnerEncounter;
}  // namespace game

namespace app {

// The autoplay pilot's eyes: the road span across the runner (probing the "Road" layer along
// its right axis) and the things ahead that matter to a runner. Wanted: coins, power-ups and
// zombies to strike (stage items), speed-ups (tagged "PowerUp"). Avoided: power-downs and floor
// switches (stage items), obstacles and crushers ("Obstacle", "Killer") and any other solid
// collider, such as a closed fence; a zombie's bones ("Zombie") are neither. Colliders of the stage
// are gathered once per runner (when a stage is built or built again); things made later are not
// seen, items once collected are no longer seen. Each look costs a few dozen ray casts and a pass
// over the gathered colliders, without allocating.
class AutoplaySight {
public:
    AutoplaySight();
    ~AutoplaySight();
    AutoplaySight(const AutoplaySight&) = delete;
    AutoplaySight& operator=(const AutoplaySight&) = delete;

    // Fills `view` for the runner on `runner`'s object (nothing on the road without one).
    void Look(const engine::GameObject& runner, PilotView& view);

private:
    struct Entry {
        engine::Ref<engine::Collider> collider;
        engine::Ref<game::StageItem> item;
        bool taken = false;  // collected; it may still be playing its exit
    };
    void Gather(const engine::GameObject& runner);
    void OnEncounter(const game::RunnerEncounter& encounter);

    std::vector<Entry> entries_;
    std::uint64_t runnerId_ = 0;
    int roadMask_ = 0;
    engine::Listener<const game::RunnerEncounter&> onEncounter_;
};

}  // namespace app
