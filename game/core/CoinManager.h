#pragma once

#include "engine/core/Event.h"
#include "game/core/Singleton.h"

#include <string>

namespace game {

// The player's coin count, kept across restarts in the persistent store. It is written back only
// by Save(): when the service is destroyed and after the three adjusting operations.
class CoinManager : public Singleton<CoinManager> {
public:
    // Listeners receive (current, previous).
    using CoinEvent = engine::Event<int, int>;

    static constexpr const char* PREFS_KEY_COIN = "PREFS_KEY_COIN";

    int CurrentCoin() const { return _currentCoin; }
    // Raises OnCoinChanged only on a real change.
    void SetCurrentCoin(int value);

    CoinEvent& OnCoinChanged() { return _onCoinChanged; }
    void SetOnCoinChanged(CoinEvent event) { _onCoinChanged = std::move(event); }

    void Initialize() override;
    void Save();
    void Restore();

    void Earn(int coin);
    // Paying more than the player has leaves 0.
    void Pay(int coin);
    void AddTenThousandsOfCoin();
    void AddTenHundredOfCoin();
    void ResetCoin();

    std::string GetCurrentCoinString() const;
    // Whole number with digit-group separators: 1234567 gives "1,234,567".
    static std::string PriceFormat(int price);

    void OnDestroy() override;

private:
    int _currentCoin = 0;
    CoinEvent _onCoinChanged;
};

}  // namespace game
