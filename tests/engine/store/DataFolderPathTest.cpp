/*
 * Checks how PathBelowDataFolder joins a directory and a bare file name below the data folder, and
 * the exact reason it gives for each name it refuses.
 */
#include "engine/store/DataFolder.h"
#include "engine/store/DataFolderPath.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(DataFolderPathTest, RelativeFoldersAndBareNamesLandBelowTheDataFolder) {
    testing_support::ScratchFolder data("runner-path-test");
    engine::SetDataFolder(data.path());
    struct Case {
        std::string directory;
        std::string file;
        std::filesystem::path expected;
    };
    // Dots are refused only where they make up a whole part: .hidden and a..png are ordinary
    // names. An empty directory puts the file straight into the data folder.
    const Case cases[] = {
        {"", "a.png", data / "a.png"},
        {"shots", "a.png", data / "shots" / "a.png"},
        {"shots/day1", ".hidden", data / "shots" / "day1" / ".hidden"},
        // Empty parts add nothing.
        {"shots//day1/", "a..png", data / "shots" / "day1" / "a..png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("'" + c.directory + "', '" + c.file + "'");
        std::string reason;
        const auto path = engine::PathBelowDataFolder(c.directory, c.file, reason);
        ASSERT_TRUE(path) << reason;
        EXPECT_EQ(*path, c.expected);
    }
    // The setting outlives this test, so it is cleared to keep the scratch path out of later ones.
    engine::SetDataFolder({});
}

TEST(DataFolderPathTest, NamesThatCouldReachElsewhereAreRefusedWithTheReason) {
    struct Case {
        std::string directory;
        std::string file;
        std::string reason;
    };
    // Backslashes and drive prefixes are refused even where the file system takes them as ordinary
    // characters. The last row gives explicit lengths because a plain literal would end at its
    // zero byte: 15 characters before the name, 3 in it and 20 after it make 38.
    const Case cases[] = {
        {"..", "a.png", "the directory '..' has a '..' part"},
        {"shots/./x", "a.png", "the directory 'shots/./x' has a '.' part"},
        {"shots/..", "a.png", "the directory 'shots/..' has a '..' part"},
        {"/etc", "a.png", "the directory '/etc' is not a relative path"},
        {"a\\b", "a.png", "the directory 'a\\b' is not a relative path"},
        {"D:x", "a.png", "the directory 'D:x' is not a relative path"},
        {"", "", "the file name is empty"},
        {"", ".", "the file name '.' is not a bare name"},
        {"", "..", "the file name '..' is not a bare name"},
        {"", "x/a.png", "the file name 'x/a.png' is not a bare name"},
        {"", "x\\a.png", "the file name 'x\\a.png' is not a bare name"},
        {"", std::string("a\0b", 3), std::string("the file name 'a\0b' is not a bare name", 38)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("'" + c.directory + "', '" + c.file + "'");
        std::string reason;
        EXPECT_FALSE(engine::PathBelowDataFolder(c.directory, c.file, reason));
        EXPECT_EQ(reason, c.reason);
    }
}

}  // namespace
