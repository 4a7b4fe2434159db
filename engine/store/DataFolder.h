#pragma once

#include <filesystem>

namespace engine {

// The folder that holds the application's saved data, created if missing. The first of these
// wins: the folder given to SetDataFolder; the environment variable RUNNER_DATA_DIR; the per-user
// folder $XDG_DATA_HOME/runner-game/runner, else $HOME/.local/share/runner-game/runner;
// "runner-game" in the working folder. A folder that cannot be created is logged and still
// returned, so that the caller's own open fails and takes its fallback. Call from the main thread.
std::filesystem::path DataFolder();

// Overrides the data folder for this process; an empty path removes the override.
void SetDataFolder(std::filesystem::path folder);

}  // namespace engine
