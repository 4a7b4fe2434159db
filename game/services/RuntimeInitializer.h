#pragma once

namespace game {

// The game's start-up hook, which the application runs once in each runtime before its first
// stage loads: it brings up the advertising manager (and through it the social network's SDK),
// the analytics SDK and the game's analytics, logging each step.
class RuntimeInitializer {
public:
    static void InitializeBeforeSceneLoad();
};

}  // namespace game
