#pragma once

#include <array>

namespace app {

// What the autoplay pilot sees, in the runner's frame: x to its right, z ahead, y up, in world
// units from its feet. Filled by AutoplaySight; a layer over the pilot (a playtest's human
// imperfection) may read or alter it before the decision.
struct PilotView {
    // Something on or beside the road that the pilot steers toward or away from.
    struct Thing {
        enum class Kind { Wanted, Avoided };
        Kind kind = Kind::Avoided;
        float x = 0.0f;
        float z = 0.0f;
        float height = 0.0f;     // above the runner's feet
        float halfWidth = 0.0f;  // across the runner's path, runner's own width not included
    };
    static constexpr int kMaxThings = 48;

    bool onRoad = false;     // road under the runner; without it the rest is not filled
    float roadLeft = 0.0f;   // offset of the road's left edge (negative)
    float roadRight = 0.0f;  // offset of the road's right edge
    bool canJump = false;    // grounded and running or walking
    float speed = 0.0f;
    int count = 0;
    std::array<Thing, kMaxThings> things{};
};

// What the pilot does about it this frame.
struct PilotDecision {
    float lateralOffset = 0.0f;  // where to be across the road, from where it is now
    bool jump = false;
};

// The pilot's choice, a pure function of what it sees (so the same view always gives the same
// decision): the place across the road that keeps clear of every avoided thing ahead, reaches
// the most wanted ones (the nearer, the more they count) and moves least; a jump when a wanted
// thing hangs in the air just ahead. Costs one pass over the things per candidate place (a few
// dozen), no allocation.
PilotDecision DecideSteering(const PilotView& view);

}  // namespace app
