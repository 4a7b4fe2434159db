#include "engine/store/DataFolder.h"

#include <SDL_filesystem.h>
#include <SDL_stdinc.h>
#include <fmt/format.h>

#include <cstdlib>
#include <system_error>
#include <utility>

#include "engine/core/Log.h"

namespace engine {
namespace {

std::filesystem::path& Override() {
    static std::filesystem::path folder;
    return folder;
}

std::filesystem::path DefaultFolder() {
    if (char* pref = SDL_GetPrefPath("runner-game", "runner")) {
        std::filesystem::path folder(pref);
        SDL_free(pref);
        // SDL ends the path with a separator; drop it so the folder compares equal to others.
        return folder.has_filename() ? folder : folder.parent_path();
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        return std::filesystem::path(home) / ".local" / "share" / "runner-game";
    }
    std::error_code error;
    return std::filesystem::current_path(error) / "runner-game";
}

std::filesystem::path ChosenFolder() {
    if (!Override().empty()) {
        return Override();
    }
    if (const char* env = std::getenv("RUNNER_DATA_DIR"); env != nullptr && *env != '\0') {
        return env;
    }
    return DefaultFolder();
}

}  // namespace

std::filesystem::path DataFolder() {
    std::filesystem::path folder = ChosenFolder();
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        Log::Warning(
            fmt::format("DataFolder: cannot create {}: {}", folder.string(), error.message()));
    }
    return folder;
}

void SetDataFolder(std::filesystem::path folder) {
    Override() = std::move(folder);
}

}  // namespace engine
