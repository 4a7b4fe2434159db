#include "engine/store/DataFolder.h"

#include <fmt/format.h>

#include <cstdlib>
#include <string>
#include <system_error>
#include <utility>

#include "engine/core/Log.h"

namespace engine {
namespace {

std::filesystem::path& Override() {
    static std::filesystem::path folder;
    return folder;
}

const char* Variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : nullptr;
}

// The per-user folder of the freedesktop layout that SDL's preference path names for
// "runner-game"/"runner": saved coins have always lived there, so it must not move.
std::filesystem::path DefaultFolder() {
    if (const char* data = Variable("XDG_DATA_HOME")) {
        return std::filesystem::path(data) / "runner-game" / "runner";
    }
    if (const char* home = Variable("HOME")) {
        return std::filesystem::path(home) / ".local" / "share" / "runner-game" / "runner";
    }
    std::error_code error;
    return std::filesystem::current_path(error) / "runner-game";
}

std::filesystem::path ChosenFolder() {
    if (!Override().empty()) {
        return Override();
    }
    if (const char* env = Variable("RUNNER_DATA_DIR")) {
        return env;
    }
    return DefaultFolder();
}

}  // namespace

std::filesystem::path DataFolder() {
    std::filesystem::path folder = ChosenFolder();
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // Asked for by the lock, the store and the sync in turn: one line for one fault.
    static std::string lastWarning;
    std::string warning =
        error ? fmt::format("DataFolder: cannot create {}: {}", folder.string(), error.message())
              : std::string();
    if (!warning.empty() && warning != lastWarning) {
        Log::Warning(warning);
    }
    lastWarning = std::move(warning);
    return folder;
}

void SetDataFolder(std::filesystem::path folder) {
    Override() = std::move(folder);
}

}  // namespace engine
