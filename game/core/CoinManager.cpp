/*
 * Keeps the coin balance in memory and mirrors it to the persistent store under one key. Changes
 * go through SetCurrentCoin, which notifies listeners after storing the value. Earn and Pay leave
 * the store untouched until a later Save, while the fixed adjustments save at once. Initialize
 * loads the balance through Restore.
 */
#include "game/core/CoinManager.h"

#include "engine/store/PersistentStore.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>

namespace game {
namespace {
// A count near the int limit saturates instead of wrapping to a negative balance.
int SaturatingAdd(int a, int b) {
    // The sum is formed in 64 bits, where two ints cannot overflow, and clamped afterwards:
    // 2147483647 + 1 stays 2147483647.
    std::int64_t sum = static_cast<std::int64_t>(a) + b;
    return static_cast<int>(std::clamp<std::int64_t>(sum, INT32_MIN, INT32_MAX));
}
}  // namespace

void CoinManager::SetCurrentCoin(int value) {
    if (value != _currentCoin) {
        int previous = _currentCoin;
        _currentCoin = value;
        _onCoinChanged.Invoke(value, previous);
    }
}

void CoinManager::Initialize() {
    SingletonBase::Initialize();
    Restore();
}

void CoinManager::Save() {
    engine::PersistentStore& store = engine::PersistentStore::Current();
    store.SetInt(PREFS_KEY_COIN, _currentCoin);
    store.Save();
}

void CoinManager::Restore() {
    SetCurrentCoin(engine::PersistentStore::Current().GetInt(PREFS_KEY_COIN, 0));
}

void CoinManager::Earn(int coin) {
    SetCurrentCoin(SaturatingAdd(_currentCoin, coin));
}

void CoinManager::Pay(int coin) {
    // The smallest int has no positive counterpart, so the largest int stands in for its negation.
    // With 30 coins, paying 50 gives -20, which max raises to 0.
    SetCurrentCoin(std::max(0, SaturatingAdd(_currentCoin, coin == INT32_MIN ? INT32_MAX : -coin)));
}

void CoinManager::AddTenThousandsOfCoin() {
    SetCurrentCoin(SaturatingAdd(_currentCoin, 10000));
    Save();
}

void CoinManager::AddTenHundredOfCoin() {
    SetCurrentCoin(SaturatingAdd(_currentCoin, 100));
    Save();
}

void CoinManager::ResetCoin() {
    SetCurrentCoin(0);
    Save();
}

std::string CoinManager::GetCurrentCoinString() const {
    return PriceFormat(_currentCoin);
}

std::string CoinManager::PriceFormat(int price) {
    // Widened so that the magnitude of the smallest int is representable.
    std::int64_t magnitude = std::llabs(static_cast<std::int64_t>(price));
    std::string digits = std::to_string(magnitude);
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where the number of digits left, this one included, is a multiple of
        // three: for 1234567 at i = 1 and i = 4, with 6 and 3 left.
        if (i > 0 && (digits.size() - i) % 3 == 0) {
            grouped.push_back(',');
        }
        grouped.push_back(digits[i]);
    }
    return price < 0 ? "-" + grouped : grouped;
}

void CoinManager::OnDestroy() {
    SingletonBase::OnDestroy();
    Save();
}

}  // namespace game
