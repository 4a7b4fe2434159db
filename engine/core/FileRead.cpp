/*
 * Reads a file into a string after ruling out paths that are not regular files, and reports each
 * failure through the error text instead of an exception.
 */
#include "engine/core/FileRead.h"

#include <fstream>
#include <iterator>
#include <system_error>

namespace engine {

std::optional<std::string> ReadWholeFile(const std::filesystem::path& file, std::string& error) {
    std::error_code status;
    // The overload taking an error code reports failure without throwing, which matters because
    // this call sits outside the try block.
    const std::filesystem::file_status kind = std::filesystem::status(file, status);
    if (status || !std::filesystem::exists(kind)) {
        error = "no such file";
        return std::nullopt;
    }
    if (std::filesystem::is_directory(kind)) {
        error = "it is a folder, not a file";
        return std::nullopt;
    }
    if (!std::filesystem::is_regular_file(kind)) {
        error = "it is not a regular file";
        return std::nullopt;
    }
    try {
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            error = "it cannot be opened";
            return std::nullopt;
        }
        std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (in.bad()) {
            error = "reading it failed";
            return std::nullopt;
        }
        // An empty file gives an empty string, not nullopt; on success the error text is left as
        // it was.
        return bytes;
    } catch (const std::exception& failure) {
        error = std::string("reading it failed: ") + failure.what();
        return std::nullopt;
    }
}

}  // namespace engine
