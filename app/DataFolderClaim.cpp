/*
 * Takes the lock on the data folder for a command, or points the store at memory instead, and
 * hands the lock to the caller in a unique_ptr.
 */
#include "app/DataFolderClaim.h"

#include "engine/store/DataFolder.h"
#include "engine/store/PersistentStore.h"

namespace app {

std::unique_ptr<engine::DataFolderLock> ClaimDataFolder(std::string& error) {
    std::string why;
    auto lock = engine::DataFolderLock::Acquire(engine::DataFolder(), why);
    if (!lock) {
        error = why + "; coins cannot be saved";
    }
    return lock;
}

bool ClaimDataFolderOrStoreInMemory(bool keepCoins, std::unique_ptr<engine::DataFolderLock>& claim,
                                    std::string& error) {
    // `claim` and `error` stay untouched on this path, so a null claim here does not mean failure.
    if (!keepCoins) {
        engine::PersistentStore::SetCurrent(engine::PersistentStore::InMemory());
        return true;
    }
    claim = ClaimDataFolder(error);
    return claim != nullptr;
}

}  // namespace app
