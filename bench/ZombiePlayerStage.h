#pragma once

#include <string>
#include <string_view>

namespace bench {

// A stage text for the zombie benchmarks: the zombie templates, a flat road of the given width
// and length centred at z = `roadCentreZ`, and the zombie player holding its finger down (its
// crowd generator makes followers of the "ZombieFollower" template), followed by `moreObjects`
// (stage objects, each starting with a comma).
std::string ZombiePlayerStage(float roadWidth, float roadLength, float roadCentreZ,
                              std::string_view moreObjects = {});

}  // namespace bench
