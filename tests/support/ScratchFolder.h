#pragma once

#include <fmt/format.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string_view>
#include <system_error>

namespace testing_support {

// A new empty folder under the system's temporary folder, removed with everything in it when
// the object goes.
class ScratchFolder {
public:
    explicit ScratchFolder(std::string_view prefix = "runner-test") {
        std::random_device random;
        do {
            path_ = std::filesystem::temp_directory_path() /
                    fmt::format("{}-{}-{:08x}", prefix, getpid(), random());
        } while (!std::filesystem::create_directory(path_));
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

}  // namespace testing_support
