#pragma once

#include <string>
#include <string_view>

namespace engine {
class GameObject;
class Runtime;
}  // namespace engine

namespace bench {

// A stage text for the zombie benchmarks: the zombie templates, a flat road of the given width
// and length centred at z = `roadCentreZ`, and the zombie player holding its finger down (its
// crowd generator makes followers of the "ZombieFollower" template), followed by `moreObjects`
// (stage objects, each starting with a comma).
std::string ZombiePlayerStage(float roadWidth, float roadLength, float roadCentreZ,
                              std::string_view moreObjects = {});

// A frame of the benchmarks: 1/60 s.
inline constexpr float kFrameSeconds = 1.0f / 60.0f;

// With such a stage loaded: `followers` followers of the player's crowd in their slots behind it,
// the finger held down, and two seconds of frames, so that the crowd has landed and taken its
// formation and every scratch list has reached its size. Returns the player.
engine::GameObject* ReadyTheCrowd(engine::Runtime& runtime, int followers);

}  // namespace bench
