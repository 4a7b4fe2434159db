#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// The folder that holds the game's authored content (stages, sound recipes, images). The first
// of these wins: the folder given to SetContentFolder; the environment variable
// RUNNER_CONTENT_DIR; a folder named "content" next to the executable or in one of the three
// folders above it (the build tree runs from build/<preset>/app/); "content" in the working
// folder. Call from the main thread.
std::filesystem::path ContentFolder();

// The folder named "content" in `start` or in one of the three folders above it, or none; how
// ContentFolder() searches from the executable's folder.
std::optional<std::filesystem::path> FindContentFolderAbove(std::filesystem::path start);

// Overrides the content folder for this process; an empty path removes the override.
void SetContentFolder(std::filesystem::path folder);

// A file named by outside input (a stage file), inside the content folder: a relative path whose
// parts never climb out with "..", and that stays inside once symbolic links are followed.
// Anything else gives none and the reason in `error`.
std::optional<std::filesystem::path> ContentPath(std::string_view relative, std::string& error);

}  // namespace engine
