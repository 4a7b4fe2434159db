#pragma once

#include <functional>

namespace engine {

// Where files live somewhere other than on a disk (a browser keeps the data folder in memory and
// mirrors it in IndexedDB), these bring the data folder in before the game opens its store and
// write it back after each save. On native systems the folder is on disk already: `ready` runs at
// once and syncing does nothing.

// Makes DataFolder()'s saved files readable, then calls `ready` (later, on the browser: after
// IndexedDB answered; a failed load is logged and `ready` still runs on an empty folder).
void LoadDataFolder(const std::function<void()>& ready);

// Starts writing the data folder's current files back to where they are kept; returns at once.
void SyncDataFolder();

}  // namespace engine
