#pragma once

#include "engine/store/DataFolderLock.h"

#include <memory>
#include <string>

namespace app {

// Claims the data folder for a command that saves the player's coins: null, with a message for
// the player in `error`, when another game holds it or it cannot hold files. Keep the claim for
// as long as the store may be saved.
std::unique_ptr<engine::DataFolderLock> ClaimDataFolder(std::string& error);

// For a headless command that keeps the player's coins only when asked: with `keepCoins`, claims
// the data folder into `claim` (as ClaimDataFolder); without, points the store at memory, so the
// run neither spends nor earns saved coins. False, with the message in `error`, when the claim
// fails.
bool ClaimDataFolderOrStoreInMemory(bool keepCoins, std::unique_ptr<engine::DataFolderLock>& claim,
                                    std::string& error);

}  // namespace app
