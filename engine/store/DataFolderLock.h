#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace engine {

// Claims a data folder for this process, so that two running games never write one store and
// lose each other's coins. The claim is an exclusive advisory lock on "<folder>/runner.lock",
// held until the object is destroyed or the process ends in any way (the system releases it
// after a crash or a kill, so a stale file never blocks a new game). The file holds the
// claiming process's id, for the message a second game gives.
class DataFolderLock {
public:
    // The claim, or null with `error` saying why: another process holds the folder, or the folder
    // cannot hold files (it is a file, or not writable).
    static std::unique_ptr<DataFolderLock> Acquire(const std::filesystem::path& folder,
                                                   std::string& error);

    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

private:
    explicit DataFolderLock(int descriptor) : descriptor_(descriptor) {}

    int descriptor_;
};

}  // namespace engine
