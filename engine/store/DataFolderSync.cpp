#include "engine/store/DataFolderSync.h"

#include <utility>

namespace engine {

void LoadDataFolder(std::function<void()> ready) {
    std::move(ready)();
}

void SyncDataFolder() {}

}  // namespace engine
