/*
 * Claims a folder by taking an exclusive lock on a file in it without waiting, and hands the open
 * descriptor to an object whose lifetime is the claim. The lock alone decides who owns the folder;
 * the process id in the file only serves the error message.
 */
#include "engine/store/DataFolderLock.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace engine {
namespace {

std::string ReadHolder(int descriptor) {
    char buffer[32] = {};
    // Reads one byte less than the buffer holds. A failed or empty read gives an empty string, and
    // the message then names no process.
    const ssize_t read = pread(descriptor, buffer, sizeof buffer - 1, 0);
    std::string holder(buffer, read > 0 ? static_cast<std::size_t>(read) : 0);
    while (!holder.empty() && (holder.back() == '\n' || holder.back() == ' ')) {
        holder.pop_back();
    }
    return holder;
}

}  // namespace

std::unique_ptr<DataFolderLock> DataFolderLock::Acquire(const std::filesystem::path& folder,
                                                        std::string& error) {
    const std::filesystem::path file = folder / "runner.lock";
    // Close-on-exec matters because the lock lasts while any copy of the descriptor is open,
    // including one inherited by a started program.
    const int descriptor = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (descriptor < 0) {
        error = fmt::format("the data folder {} cannot hold files: {}", folder.string(),
                            std::strerror(errno));
        return nullptr;
    }
    if (flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        // Saved first, because the calls below may change errno.
        const int cause = errno;
        const std::string holder = ReadHolder(descriptor);
        close(descriptor);
        if (cause == EWOULDBLOCK) {
            error = fmt::format("the data folder {} is in use by another running game{}",
                                folder.string(),
                                holder.empty() ? "" : fmt::format(" (process {})", holder));
        } else {
            error = fmt::format("cannot lock the data folder {}: {}", folder.string(),
                                std::strerror(cause));
        }
        return nullptr;
    }
    const std::string pid = std::to_string(getpid()) + "\n";
    // Emptied only once the lock is held, so a refused game cannot erase the holder's id. Without
    // this, "77" written over "12345" would leave stray digits behind.
    if (ftruncate(descriptor, 0) == 0) {
        // Only for the message of a second game: a failed write changes nothing else.
        [[maybe_unused]] const ssize_t written = pwrite(descriptor, pid.data(), pid.size(), 0);
    }
    return std::unique_ptr<DataFolderLock>(new DataFolderLock(descriptor));
}

DataFolderLock::~DataFolderLock() {
    close(descriptor_);
}

}  // namespace engine
