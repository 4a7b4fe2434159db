#pragma once

namespace bench {

// Builds, in the current runtime, `characters` animated humanoids in every look (a third of them
// dancing, the rest running), each with its blob shadow, on a lit ground under a fogged sky, and
// a main camera that sees them from behind and above as the game's camera sees the runners.
// Needs the game's components registered.
void BuildHumanoidCrowd(int characters);

}  // namespace bench
