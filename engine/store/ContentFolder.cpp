/*
 * Finds the content folder and resolves names inside it. The folder is worked out afresh on every
 * call, so a changed override or environment variable takes effect at once. ContentPath first
 * refuses names by their text alone, then compares the resolved locations on disk to catch links
 * that lead elsewhere.
 */
#include "engine/store/ContentFolder.h"

#include <algorithm>
#include <cstdlib>
#include <system_error>
#include <utility>

namespace engine {
namespace {

std::filesystem::path& Override() {
    static std::filesystem::path folder;
    return folder;
}

std::optional<std::filesystem::path> BesideExecutable() {
    std::error_code error;
    // On Linux this link names the running binary, so the search does not depend on the working
    // folder. A failed read means no result, and ContentFolder then falls back to "content".
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || executable.empty()) {
        return std::nullopt;
    }
    return FindContentFolderAbove(executable.parent_path());
}

}  // namespace

std::optional<std::filesystem::path> FindContentFolderAbove(std::filesystem::path start) {
    std::filesystem::path folder = std::move(start);
    // Level 0 is the start itself. From /g/build/dev/app the last folder tried is /g/content; a
    // relative start ends earlier, once its parent is empty.
    for (int level = 0; level <= 3 && !folder.empty(); ++level) {
        std::error_code error;
        const std::filesystem::path candidate = folder / "content";
        if (std::filesystem::is_directory(candidate, error)) {
            return candidate;
        }
        // The root is its own parent, so going on would only test it again.
        if (folder == folder.parent_path()) {
            break;
        }
        folder = folder.parent_path();
    }
    return std::nullopt;
}

std::filesystem::path ContentFolder() {
    if (!Override().empty()) {
        return Override();
    }
    if (const char* variable = std::getenv("RUNNER_CONTENT_DIR"); variable && *variable) {
        return variable;
    }
    return BesideExecutable().value_or("content");
}

void SetContentFolder(std::filesystem::path folder) {
    Override() = std::move(folder);
}

std::optional<std::filesystem::path> ContentPath(std::string_view relative, std::string& error) {
    const std::filesystem::path path(relative);
    if (relative.empty()) {
        error = "an empty path";
        return std::nullopt;
    }
    if (path.is_absolute() || path.has_root_name() || path.has_root_directory()) {
        error = "'" + std::string(relative) + "' is absolute; name a file in the content folder";
        return std::nullopt;
    }
    // Whole parts are compared, so "a..b.png" passes, while "a/../b.png" is refused even though it
    // would stay inside.
    for (const std::filesystem::path& part : path) {
        if (part == "..") {
            error = "'" + std::string(relative) + "' leaves the content folder with '..'";
            return std::nullopt;
        }
    }
    const std::filesystem::path folder = ContentFolder();
    const std::filesystem::path file = folder / path;
    // A link inside the folder may point anywhere; what counts is where the file really is. A
    // path that does not exist yet resolves as far as it goes.
    std::error_code failure;
    const std::filesystem::path realFolder = std::filesystem::weakly_canonical(folder, failure);
    // Skipped after a first failure, since a successful second call would clear the error code.
    const std::filesystem::path realFile =
        failure ? std::filesystem::path() : std::filesystem::weakly_canonical(file, failure);
    if (failure) {
        error = "'" + std::string(relative) + "' cannot be resolved: " + failure.message();
        return std::nullopt;
    }
    // Compares part by part: the file is inside only if every part of the folder was matched. As
    // plain text /g/content would also be a prefix of /g/content2/a.png; here "content" and
    // "content2" differ.
    const auto [folderEnd, fileAt] =
        std::mismatch(realFolder.begin(), realFolder.end(), realFile.begin(), realFile.end());
    if (folderEnd != realFolder.end()) {
        error = "'" + std::string(relative) + "' leads out of the content folder through a link";
        return std::nullopt;
    }
    return file;
}

}  // namespace engine
