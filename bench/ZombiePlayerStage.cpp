/*
 * Writes the stage the zombie benchmarks load and brings its crowd to a steady state before
 * anything is timed. The stage text is a fixed head, a road sized by the caller, a fixed player
 * and the caller's own objects, joined into one JSON document. Once that text is loaded into the
 * runtime, ReadyTheCrowd fills the crowd, presses the mouse button and runs frames.
 */
#include "ZombiePlayerStage.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "game/zombie/FollowerCharacterController.h"
#include "game/zombie/ZombieFollowerGenerator.h"

#include <fmt/format.h>

namespace bench {
namespace {

// Ends inside the open "objects" array, which the format string in ZombiePlayerStage closes. It is
// passed as an argument and not as the format, so its braces stay single.
constexpr const char* kHead = R"({
  "include": ["templates/zombies.stage.json"],
  "settings": {"gravity": [0, -9.81, 0], "fixedStep": 0.02,
               "layers": {"8": "Road", "9": "Character", "10": "Ragdoll", "11": "Zombie Item",
                          "12": "Crowd"},
               "ignoreLayerCollisions": [["Ragdoll", "Zombie Item"], ["Crowd", "Zombie Item"]]},
  "assets": [{"type": "AnimatorController", "name": "Player", "defaultState": "Idle",
    "parameters": [{"name": "isWalking", "type": "Bool"}, {"name": "isRunning", "type": "Bool"},
                   {"name": "isSwinging", "type": "Bool"}],
    "states": [{"name": "Idle", "motion": "Humanoid Idle"},
               {"name": "Run", "length": 0.7, "motion": "Humanoid Run"}],
    "transitions": [{"fromAnyState": true, "to": "Run",
                     "conditions": [{"mode": "If", "parameter": "isRunning"}]}]}],
  "objects": [)";

constexpr const char* kPlayer = R"(
    {"name": "Player", "tag": "Player", "layer": "Character",
     "components": [
       {"type": "CharacterController", "radius": 0.3, "height": 1.8, "center": [0, 0.9, 0]},
       {"type": "CapsuleCollider", "isTrigger": true, "center": [0, 0.9, 1], "radius": 2.2,
        "height": 4.4},
       {"type": "Animator", "controller": {"asset": "Player"}},
       {"type": "ZombieFollowerGenerator",
        "followerTemplates": [{"template": "ZombieFollower", "type": "FollowerCharacterController"}]},
       {"type": "ZombiePlayerController", "speed": 5, "weapon": null},
       {"type": "HumanoidBody", "variant": 0}]})";

}  // namespace

std::string ZombiePlayerStage(float roadWidth, float roadLength, float roadCentreZ,
                              std::string_view moreObjects) {
    // Doubled braces come out as single ones. The surface box is 1 thick and centred at y = -0.5,
    // which puts the top of the road at y = 0.
    return fmt::format(
        R"({}
    {{"name": "Road", "children": [{{"name": "Surface", "layer": "Road", "position": [0, -0.5, {}],
      "components": [{{"type": "BoxCollider", "size": [{}, 1, {}]}}]}}]}},{}{}]}})",
        kHead, roadCentreZ, roadWidth, roadLength, kPlayer, moreObjects);
}

// Needs the stage loaded, since the player is found by name. The button is still pressed on
// return, so the caller releases it.
engine::GameObject* ReadyTheCrowd(engine::Runtime& runtime, int followers) {
    engine::GameObject* player = engine::GameObject::Find("Player");
    auto* crowd = player->GetComponent<game::ZombieFollowerGenerator>();
    engine::Transform* target = player->transform();
    for (int i = 0; i < followers; ++i) {
        game::FollowerCharacterController* follower = crowd->CreateFollower({0, 0, 0}, 5.0f);
        // Moves the follower from the origin to its own slot, given in the player's local space,
        // so the crowd starts in formation.
        follower->transform()->SetPosition(target->TransformPoint(follower->followTargetOffset));
    }
    engine::InputDevice::MoveMouse({540, 300});
    engine::InputDevice::PressMouseButton(0);
    for (int i = 0; i < 120; ++i) {
        runtime.Frame(kFrameSeconds);
    }
    return player;
}

}  // namespace bench
