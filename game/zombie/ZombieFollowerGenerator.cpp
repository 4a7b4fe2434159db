/*
 * Keeps the ordered list of followers behind the player and gives each a slot in a formation.
 * CreateFollower() appends at the back, DeleteFollowers() removes from the front, and a death
 * reported on the event bus removes one entry and moves those behind it up. When a player's defeat
 * is reported, followers still on the move are sent to the body. List order matters throughout,
 * since a new follower's slot comes from the list's length and closing a gap copies slots between
 * neighbours.
 */
#include "game/zombie/ZombieFollowerGenerator.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/reflect/ComponentRegistry.h"
#include "engine/scene/Instantiate.h"
#include "game/core/EventManager.h"
#include "game/core/EventNames.h"
#include "game/zombie/FollowerCharacterController.h"
#include "game/zombie/ZombiePlayerController.h"

#include <algorithm>

namespace game {

using engine::Vec3;

// Null for an empty list, and also when the last entry's follower has been destroyed by other
// means.
FollowerCharacterController* ZombieFollowerGenerator::LastFollower() const {
    return _followerList.empty() ? nullptr : _followerList.back().get();
}

FollowerCharacterController* ZombieFollowerGenerator::Follower(int index) const {
    if (index < 0 || index >= CurrentNumberOfFollowers()) {
        return nullptr;
    }
    return _followerList[static_cast<std::size_t>(index)].get();
}

void ZombieFollowerGenerator::Start() {
    engine::Component::Start();
    // The player is built only when there is a sound, so an empty _zombieDeathSEPlayer means
    // silent deaths. Its constructor reads the source's volume at this moment.
    if (zombieDeathSE) {
        _zombieDeathSEPlayer.emplace(zombieDeathSE.get());
    }
}

// Both events carry an engine::Object*, and the listener type has to agree with the type they are
// triggered with. OnDisable() must remove the same two pairs.
void ZombieFollowerGenerator::OnEnable() {
    engine::Component::OnEnable();
    EventManager::Instance()->StartListening<engine::Object*>(
        EventNames::OnZombieDies,
        engine::Listener<engine::Object*>::Bind(this, &ZombieFollowerGenerator::OnZombieDies));
    EventManager::Instance()->StartListening<engine::Object*>(
        EventNames::OnPlayerDefeated,
        engine::Listener<engine::Object*>::Bind(this, &ZombieFollowerGenerator::OnPlayerDefeated));
}

void ZombieFollowerGenerator::OnDisable() {
    engine::Component::OnDisable();
    EventManager::Instance()->StopListening<engine::Object*>(
        EventNames::OnZombieDies,
        engine::Listener<engine::Object*>::Bind(this, &ZombieFollowerGenerator::OnZombieDies));
    EventManager::Instance()->StopListening<engine::Object*>(
        EventNames::OnPlayerDefeated,
        engine::Listener<engine::Object*>::Bind(this, &ZombieFollowerGenerator::OnPlayerDefeated));
}

// Walks the formation from slot 0 up to the index, so the cost grows with the index. Rows
// alternate between 2 and 3 columns and z falls as they go back: -2 for the first row, -2.4 for
// the second, -2.85 for the third. Index 3 is the middle of the second row, (0, 0, -2.4).
Vec3 ZombieFollowerGenerator::GetFollowTargetOffset(int index) {
    float z = -2.0f;
    int columns = 2;
    int row = 1;
    int col = 0;
    float x = 0.0f;
    // A negative index has no slot; it gets the centre of the first row. Without this return the
    // loop below would never meet it on its way up.
    if (index < 0) {
        return {0.0f, 0.0f, z};
    }
    for (int i = 0;; ++i) {
        const int half = columns / 2;
        x = columns % 2 == 0 ? static_cast<float>(col - half) + 0.5f
                             : static_cast<float>(col - half);
        if (i == index) {
            break;
        }
        if (++col >= columns) {
            // The row number goes up before the gap is computed, so the second row lies 0.3 + 2 ×
            // 0.05 = 0.4 behind the first.
            ++row;
            col = 0;
            columns = columns > 2 ? 2 : columns + 1;
            z -= 0.3f + static_cast<float>(row) * 0.05f;
        }
    }
    return {x, 0.0f, z};
}

FollowerCharacterController* ZombieFollowerGenerator::CreateFollower(const Vec3& initialPosition,
                                                                     float speed) {
    if (!_followTarget || followerTemplates.empty()) {
        return nullptr;
    }
    // Relies on the integer range leaving out its upper bound, as an index equal to the size would
    // lie past the end.
    const int pick = engine::Random::Range(0, static_cast<int>(followerTemplates.size()));
    const FollowerCharacterController* original =
        followerTemplates[static_cast<std::size_t>(pick)].get();
    if (!original) {
        return nullptr;
    }
    // A sibling of the player, so that it does not move with it.
    engine::GameObject* copy = engine::Instantiate(*original->gameObject(), transform()->parent(),
                                                   initialPosition, engine::math::Identity());
    auto* follower = copy ? copy->GetComponent<FollowerCharacterController>() : nullptr;
    if (!follower) {
        return nullptr;
    }
    // Read before the append, so it is the new follower's own position in the list: the first one
    // gets index 0 and the slot (-0.5, 0, -2).
    const int count = CurrentNumberOfFollowers();
    follower->followTarget = _followTarget;
    follower->SetFollowerIndex(count);
    follower->followTargetOffset = GetFollowTargetOffset(count);
    // A speed of zero or less leaves the copy with its template's speed.
    if (speed > 0.0f) {
        follower->speed = speed;
    }
    _followerList.emplace_back(follower);
    return follower;
}

// Removes those at the front of the list, the longest-serving ones. Asking for 10 when there are 3
// removes 3, and zero or a negative number removes none. The entries are erased in one go after
// the loop, which keeps its iterators valid.
void ZombieFollowerGenerator::DeleteFollowers(int numberOfFollowers) {
    const int n = std::min(numberOfFollowers, CurrentNumberOfFollowers());
    if (n <= 0) {
        return;
    }
    const auto end = _followerList.begin() + n;
    for (auto it = _followerList.begin(); it != end; ++it) {
        if (*it) {
            engine::Destroy((*it)->gameObject());
        }
    }
    _followerList.erase(_followerList.begin(), end);
}

void ZombieFollowerGenerator::OnZombieDies(engine::Object* param) {
    auto* dead = dynamic_cast<FollowerCharacterController*>(param);
    if (!dead) {
        return;
    }
    const auto found = std::find(_followerList.begin(), _followerList.end(), dead);
    // A zombie that is not in this list, such as one already removed by DeleteFollowers(), changes
    // nothing and makes no sound.
    if (found == _followerList.end()) {
        return;
    }
    const auto index = static_cast<std::size_t>(found - _followerList.begin());
    // Goes from the back toward the gap, so each follower copies a slot that has not been
    // overwritten yet. If B dies among A, B, C and D, D takes C's slot and then C takes B's; going
    // the other way would give both of them B's slot.
    for (std::size_t k = _followerList.size() - 1; k > index; --k) {
        FollowerCharacterController* behind = _followerList[k].get();
        const FollowerCharacterController* ahead = _followerList[k - 1].get();
        // An empty entry (a follower destroyed by other means) has no slot to pass on.
        if (behind && ahead) {
            behind->followTargetOffset = ahead->followTargetOffset;
        }
    }
    _followerList.erase(found);
    if (_zombieDeathSEPlayer) {
        // A new death restarts the sound only after a fifth of the clip has played. The volume is
        // not randomised, so the last two arguments have no effect here.
        _zombieDeathSEPlayer->PlaySEContinuously(0.2f, false, 0.0f, 1.0f);
    }
}

void ZombieFollowerGenerator::OnPlayerDefeated(engine::Object* param) {
    auto* player = dynamic_cast<ZombiePlayerController*>(param);
    if (!player) {
        return;
    }
    using State = RunCharacterAnimationController::State;
    for (const engine::Ref<FollowerCharacterController>& follower : _followerList) {
        // Those standing, attacking or biting keep their target.
        if (follower && (follower->CurrentState() == State::Walking ||
                         follower->CurrentState() == State::Running)) {
            follower->followTarget = player->deadTransform;
            // Tightens the formation around the body: a slot of (1, 0, -2.4) becomes (0.2, 0,
            // -0.48).
            follower->followTargetOffset /= 5.0f;
        }
    }
}

// The fifth named in the sound's description is the 0.2 passed in OnZombieDies(); the two have to
// change together.
void RegisterZombieFollowerGenerator(engine::ComponentRegistry& registry) {
    registry.Add<ZombieFollowerGenerator>("ZombieFollowerGenerator")
        .Field("followerTemplates", &ZombieFollowerGenerator::followerTemplates,
               "followers of templates; one is copied at random for each new follower")
        .Required()
        .Field("zombieDeathSE", &ZombieFollowerGenerator::zombieDeathSE,
               "sound of a follower dying, restarted once a fifth of it has played");
}

}  // namespace game
