#pragma once

#include "engine/core/Event.h"
#include "game/core/Singleton.h"

namespace game {

// The runner's power, a fraction from 0 to 1 that pick-ups raise and lower. Not stored: every
// run starts at InitialPower.
class CharacterPowerManager : public Singleton<CharacterPowerManager> {
public:
    // Listeners receive (current, previous).
    using CharacterPowerEvent = engine::Event<float, float>;

    static constexpr float InitialPower = 0.2f;

    float CurrentPower() const { return _currentPower; }
    // Raises OnPowerChanged only on a real change; does not clamp.
    void SetCurrentPower(float value);

    CharacterPowerEvent& OnPowerChanged() { return _onPowerChanged; }
    void SetOnPowerChanged(CharacterPowerEvent event) { _onPowerChanged = std::move(event); }

    void Initialize() override;
    void AddPower(float power);
    void LosePower(float power);
    void ResetToInitialPower();

private:
    float _currentPower = 0.0f;
    CharacterPowerEvent _onPowerChanged;
};

}  // namespace game
