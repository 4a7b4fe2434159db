#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// The path of `fileName` in `directoryName` below the data folder, for names that come from
// outside (a player's choice, a file written by another version). `directoryName` is a relative
// path ("" for the data folder itself, "photos", "photos/2024"); `fileName` is a bare name.
// None, with the reason in `reason`, for a name that could reach outside the folder or another
// file than meant: an absolute directory, a "." or ".." part, a backslash, a drive colon or a
// NUL in either name, a separator in the file name, or an empty file name. Nothing is created.
std::optional<std::filesystem::path> PathBelowDataFolder(std::string_view directoryName,
                                                         std::string_view fileName,
                                                         std::string& reason);

}  // namespace engine
