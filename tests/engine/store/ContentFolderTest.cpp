/*
 * Checks which relative paths ContentPath gives as files below the content folder and which it
 * refuses with a reason. The fixture builds a real tree with symbolic links on disk and makes it
 * the content folder, a setting that outlives the fixture unless TearDown clears it.
 */
#include "engine/store/ContentFolder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// A content folder with a file, a subfolder, and links that stay in or lead out.
class ContentPathTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running at the same time out of each other's folders.
        root_ = fs::temp_directory_path() / ("runner-content-test-" + std::to_string(getpid()));
        fs::create_directories(root_ / "content/sounds");
        fs::create_directories(root_ / "outside");
        std::ofstream(root_ / "content/sounds/hit.json") << "{}";
        std::ofstream(root_ / "outside/secret.txt") << "x";
        fs::create_symlink(root_ / "outside/secret.txt", root_ / "content/leak.json");
        fs::create_symlink(root_ / "outside", root_ / "content/escape");
        fs::create_symlink(root_ / "content/sounds/hit.json", root_ / "content/alias.json");
        engine::SetContentFolder(root_ / "content");
    }
    void TearDown() override {
        engine::SetContentFolder({});
        fs::remove_all(root_);
    }

    fs::path root_;
};

TEST_F(ContentPathTest, OnlyFilesThatStayInsideTheFolderAreGiven) {
    struct Case {
        const char* relative;
        bool given;
        const char* reason;
    };
    // A file need not exist to be given, as not-yet-written.json shows. A missing file is still
    // refused when a folder on its way is a link that leads out, as in escape/missing.txt.
    const Case cases[] = {
        {"sounds/hit.json", true, ""},
        {"sounds/not-yet-written.json", true, ""},
        {"alias.json", true, ""},
        {"", false, "an empty path"},
        {"../outside/secret.txt", false, "leaves the content folder with '..'"},
        {"sounds/../../outside/secret.txt", false, "leaves the content folder with '..'"},
        {"/etc/passwd", false, "is absolute"},
        {"leak.json", false, "leads out of the content folder through a link"},
        {"escape/secret.txt", false, "leads out of the content folder through a link"},
        {"escape/missing.txt", false, "leads out of the content folder through a link"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.relative);
        std::string error;
        const auto path = engine::ContentPath(c.relative, error);
        EXPECT_EQ(path.has_value(), c.given) << error;
        if (c.given) {
            // The path comes back as joined, with links unresolved: alias.json gives
            // content/alias.json, not content/sounds/hit.json.
            EXPECT_EQ(*path, root_ / "content" / c.relative);
        } else {
            EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        }
    }
}

}  // namespace
