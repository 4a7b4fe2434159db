#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"
#include "game/zombie/SEPlayer.h"

#include <optional>
#include <vector>

namespace engine {
class AudioSource;
class ComponentRegistry;
class Transform;
}  // namespace engine

namespace game {

class FollowerCharacterController;

// The crowd that runs behind the zombie player, on the player's own object: the followers in
// creation order, each made from a random template and given the next formation slot (rows of
// two and three behind the target, spreading out toward the back); the oldest removed first when
// the player loses power; the gap closed when one announces its death ("Event_OnZombieDies"),
// with the death sound; at the player's defeat ("Event_OnPlayerDefeated") those on the move
// gather at the body. The list holds references, so a follower destroyed by other means stays
// in it as an empty entry. Creating a follower copies a template; nothing else allocates.
class ZombieFollowerGenerator : public engine::Component {
public:
    // One is copied at random for each new follower; empty: none can be made.
    std::vector<engine::Ref<FollowerCharacterController>> followerTemplates;
    // The zombie-death sound; may be empty.
    engine::Ref<engine::AudioSource> zombieDeathSE;

    // What every new follower follows: the zombie player sets its own transform when it wakes.
    engine::Transform* FollowTarget() const { return _followTarget.get(); }
    void SetFollowTarget(engine::Transform* target) { _followTarget = target; }

    int CurrentNumberOfFollowers() const { return static_cast<int>(_followerList.size()); }
    // The newest follower, or none.
    FollowerCharacterController* LastFollower() const;
    // The follower at `index` of the list (0 is the oldest); none when out of range or gone.
    FollowerCharacterController* Follower(int index) const;

    // Copies a random template at `initialPosition` (world, no rotation) beside this object, to
    // follow FollowTarget at the slot of the current crowd size; `speed` is given to it when
    // above 0. None, creating nothing, without a target or templates. The copy starts moving
    // from its Start, so values written on it in the same frame take effect.
    FollowerCharacterController* CreateFollower(const engine::Vec3& initialPosition, float speed);
    // Destroys the `numberOfFollowers` oldest followers (all of them when there are fewer, none
    // for 0 or less). The others keep their slots.
    void DeleteFollowers(int numberOfFollowers);

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    // Slot `index` of the formation, in the target's axes.
    static engine::Vec3 GetFollowTargetOffset(int index);
    // Everyone behind the dead follower moves up one slot; the death sound plays.
    void OnZombieDies(engine::Object* param);
    // The followers still walking or running gather at the defeated player's body, a fifth of
    // their slot away from it.
    void OnPlayerDefeated(engine::Object* param);

    engine::Ref<engine::Transform> _followTarget;
    std::vector<engine::Ref<FollowerCharacterController>> _followerList;
    std::optional<SEPlayer> _zombieDeathSEPlayer;
};

void RegisterZombieFollowerGenerator(engine::ComponentRegistry& registry);

}  // namespace game
