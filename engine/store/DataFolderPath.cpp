/*
 * Joins a directory and a file name below the data folder after checking both as plain text. The
 * file name is checked first, then the directory is walked one part at a time while a relative
 * path grows. The first check that fails fills `reason` and ends the call with no path; on success
 * `reason` is left untouched.
 */
#include "engine/store/DataFolderPath.h"

#include "engine/store/DataFolder.h"

namespace engine {
namespace {

// Backslashes and colons are separators or drive marks on some platforms, so they are refused
// everywhere: a name that is safe here stays safe on a phone or a desktop build.
bool HasForbiddenCharacter(std::string_view name) {
    // The explicit length 3 keeps the NUL in the set; without it the literal would end there and a
    // NUL would pass.
    return name.find_first_of(std::string_view("\\:\0", 3)) != std::string_view::npos;
}

bool IsDotPart(std::string_view part) {
    return part == "." || part == "..";
}

}  // namespace

std::optional<std::filesystem::path> PathBelowDataFolder(std::string_view directoryName,
                                                         std::string_view fileName,
                                                         std::string& reason) {
    if (fileName.empty()) {
        reason = "the file name is empty";
        return std::nullopt;
    }
    if (fileName.find('/') != std::string_view::npos || HasForbiddenCharacter(fileName) ||
        IsDotPart(fileName)) {
        reason = "the file name '" + std::string(fileName) + "' is not a bare name";
        return std::nullopt;
    }
    if (directoryName.starts_with('/') || HasForbiddenCharacter(directoryName)) {
        reason = "the directory '" + std::string(directoryName) + "' is not a relative path";
        return std::nullopt;
    }
    std::filesystem::path relative;
    std::string_view rest = directoryName;
    while (!rest.empty()) {
        const std::size_t cut = rest.find('/');
        const std::string_view part = rest.substr(0, cut);
        // The npos test ends the loop: npos + 1 wraps to 0, which would leave `rest` unchanged
        // forever.
        rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
        if (IsDotPart(part)) {
            reason = "the directory '" + std::string(directoryName) + "' has a '" +
                     std::string(part) + "' part";
            return std::nullopt;
        }
        // Doubled and trailing slashes give empty parts, which are dropped: "photos//2024/"
        // becomes photos/2024.
        if (!part.empty()) {
            relative /= std::filesystem::path(part);
        }
    }
    return DataFolder() / relative / std::filesystem::path(fileName);
}

}  // namespace engine
