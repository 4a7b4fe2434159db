#include "app/DataFolderClaim.h"

#include "engine/store/DataFolder.h"

namespace app {

std::unique_ptr<engine::DataFolderLock> ClaimDataFolder(std::string& error) {
    std::string why;
    auto lock = engine::DataFolderLock::Acquire(engine::DataFolder(), why);
    if (!lock) {
        error = why + "; coins cannot be saved";
    }
    return lock;
}

}  // namespace app
