/*
 * Runs `ready` before returning and has nothing to write back.
 */
#include "engine/store/DataFolderSync.h"

namespace engine {

void LoadDataFolder(const std::function<void()>& ready) {
    ready();
}

void SyncDataFolder() {}

}  // namespace engine
