#pragma once

#include "engine/reflect/ComponentRegistry.h"

namespace game {

// The tags the game's behaviours compare with; stage objects carry no others.
inline const std::vector<std::string>& GameTags() {
    static const std::vector<std::string> tags{"Untagged", "Player", "StageItem", "Gate", "Curve",
                                               "PowerUp", "StageBonus", "FinishPoint", "Obstacle",
                                               "Killer", "Zombie",
                                               // The engine finds the main camera by it.
                                               "MainCamera"};
    return tags;
}

// The game's registration list (after the engine's, which it runs first): every game component
// type that stage files may name, the game's tag list and its lint rules (game/StageRules.h). Safe
// to call more than once. A new game type adds its Register call here.
void RegisterGameComponents(
    engine::ComponentRegistry& registry = engine::ComponentRegistry::Global());

}  // namespace game
