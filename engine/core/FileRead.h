#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace engine {

// The whole content of a regular file, or none with `error` saying why (missing, a folder or
// other non-regular file, unreadable). Never throws: paths often come from stage files and the
// command line.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& file, std::string& error);

}  // namespace engine
