/*
 * Keeps the power level and sends each change through SetCurrentPower, which stores the value
 * before notifying, so a listener that reads CurrentPower already sees the new one.
 */
#include "game/core/CharacterPowerManager.h"

#include <algorithm>

namespace game {

void CharacterPowerManager::SetCurrentPower(float value) {
    if (value != _currentPower) {
        float previous = _currentPower;
        _currentPower = value;
        _onPowerChanged.Invoke(value, previous);
    }
}

void CharacterPowerManager::Initialize() {
    SingletonBase::Initialize();
    SetCurrentPower(InitialPower);
}

void CharacterPowerManager::AddPower(float power) {
    // Capped from above only: 0.9 plus 0.2 gives 1.
    SetCurrentPower(std::min(1.0f, _currentPower + power));
}

void CharacterPowerManager::LosePower(float power) {
    SetCurrentPower(std::max(0.0f, _currentPower - power));
}

void CharacterPowerManager::ResetToInitialPower() {
    SetCurrentPower(InitialPower);
}

}  // namespace game
