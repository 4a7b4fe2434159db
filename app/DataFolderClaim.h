#pragma once

#include "engine/store/DataFolderLock.h"

#include <memory>
#include <string>

namespace app {

// Claims the data folder for a command that saves the player's coins: null, with a message for
// the player in `error`, when another game holds it or it cannot hold files. Keep the claim for
// as long as the store may be saved.
std::unique_ptr<engine::DataFolderLock> ClaimDataFolder(std::string& error);

}  // namespace app
