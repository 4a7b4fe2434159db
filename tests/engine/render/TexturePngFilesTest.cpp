/*
 * Exercises saving textures as PNG files and loading them back, inside a data folder that the
 * fixture sets up anew for each test. Distinct makes the image, TextureUtils writes or reads it,
 * and the tests then look at three things: the returned texture, the lines in the context's log
 * and the files found on disk. The cases separate three outcomes: success, a null result or
 * skipped save explained in the log, and a TextureFileError thrown to the caller.
 */
#include "engine/render/Texture2D.h"
#include "engine/render/TextureUtils.h"
#include "engine/store/DataFolder.h"
#include "support/ScratchFolder.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using engine::Color;
using engine::Texture2D;
using engine::TextureFileError;
using engine::TextureUtils;
using testing_support::ScratchFolder;
using testing_support::TestContext;
namespace fs = std::filesystem;

namespace {

// Every pixel differs, alpha included, so a swapped row or channel shows.
Texture2D* Distinct() {
    Texture2D* texture = Texture2D::Create(5, 3);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x) {
            // The divisors are the largest values of x, y and x + y, so every varying channel runs
            // from 0 to 1. Pixel (0, 0) has alpha 0 but blue 0.25, so a round trip that discards
            // the colour of transparent pixels shows too.
            texture->SetPixel(x, y, Color(x / 4.0f, y / 2.0f, 0.25f, (x + y) / 6.0f));
        }
    }
    // Uploads the pixels to the device image, which the tests compare through DevicePixel.
    texture->Apply();
    return texture;
}

std::vector<std::uint8_t> ReadAll(const fs::path& path) {
    // Binary mode keeps the bytes as they are on platforms that translate line ends. A file that
    // cannot be opened reads as an empty vector.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    // The stream closes when the function returns, which flushes it, so a load right after the
    // call sees the whole file.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// Every file below `folder`, as paths relative to it.
std::vector<std::string> FilesBelow(const fs::path& folder) {
    std::vector<std::string> files;
    // Folders are listed as well as files, and the refusal test relies on that. The iteration
    // order is unspecified, so results are compared only with an empty list or a single name.
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        files.push_back(fs::relative(entry.path(), folder).string());
    }
    return files;
}

// The data folder is a subfolder of a scratch folder, so a write that escapes it lands in the
// scratch folder where the test sees it.
class TexturePngFilesTest : public ::testing::Test {
protected:
    TexturePngFilesTest() {
        // The folder must exist before a test writes its own files into it; the members are
        // already initialised when this body runs.
        fs::create_directory(data_);
        engine::SetDataFolder(data_);
    }
    // Runs before the members are destroyed, so the engine stops using the folder while it still
    // exists.
    ~TexturePngFilesTest() override { engine::SetDataFolder({}); }

    TestContext context_;
    ScratchFolder scratch_{"runner-png-test"};
    // Declared after scratch_ because its initialiser uses it; members are initialised in the
    // order of their declaration.
    fs::path data_ = scratch_ / "data";
};

TEST_F(TexturePngFilesTest, SavedTexturesLoadBackWithTheirPixels) {
    Texture2D* original = Distinct();
    // Neither "shots" nor "day1" exists yet, so saving has to make both levels.
    TextureUtils::SaveTextureAsPNG(original, "shots/day1", "frame.png");
    const fs::path path = data_ / "shots" / "day1" / "frame.png";
    ASSERT_TRUE(fs::is_regular_file(path));
    EXPECT_TRUE(context_.log().Contains("SaveTextureAsPNG: texture.isReadable=True"));
    EXPECT_TRUE(context_.log().Contains("SaveTextureAsPNG: path=" + path.string()));

    // Pixels are compared through the device image because the non-readable variant keeps no copy
    // for GetPixel to read.
    for (const bool markNonReadable : {false, true}) {
        SCOPED_TRACE(markNonReadable ? "non-readable" : "readable");
        Texture2D* loaded =
            TextureUtils::LoadTextureFromPNG("shots/day1", "frame.png", markNonReadable);
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->width(), 5);
        EXPECT_EQ(loaded->height(), 3);
        EXPECT_EQ(loaded->isReadable(), !markNonReadable);
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 5; ++x) {
                EXPECT_EQ(loaded->DevicePixel(x, y), original->DevicePixel(x, y));
            }
        }
    }
    EXPECT_TRUE(context_.log().Contains("PngToTex2D: path=" + path.string()));

    // Saving again replaces the file whole and leaves nothing beside it.
    Texture2D* other = Texture2D::Create(2, 2);
    TextureUtils::SaveTextureAsPNG(other, "shots/day1", "frame.png");
    // The 2 x 2 image replaces a 5 x 3 one, so any bytes left over from the old file would break
    // this equality.
    EXPECT_EQ(ReadAll(path), other->EncodeToPNG());
    EXPECT_EQ(FilesBelow(data_ / "shots" / "day1"), std::vector<std::string>{"frame.png"});
}

TEST_F(TexturePngFilesTest, NothingToSaveWritesNothing) {
    TextureUtils::SaveTextureAsPNG(nullptr, "", "none.png");
    // A null texture returns before the first log line, unlike the non-readable one below, which
    // logs its state and then stops.
    EXPECT_TRUE(context_.log().lines().empty());

    Texture2D* dropped = Distinct();
    // The second argument drops the CPU copy, and with it the pixels an encoder would need.
    dropped->Apply(false, true);
    TextureUtils::SaveTextureAsPNG(dropped, "", "dropped.png");
    EXPECT_TRUE(context_.log().Contains("SaveTextureAsPNG: texture.isReadable=False"));
    EXPECT_TRUE(FilesBelow(data_).empty());
}

TEST_F(TexturePngFilesTest, MissingDamagedAndShortFiles) {
    const fs::path missing = data_ / "missing.png";
    EXPECT_EQ(TextureUtils::LoadTextureFromPNG("", "missing.png", false), nullptr);
    // Comparing the full list fixes the order as well: the path is logged before the attempt to
    // open it, then the reason for the failure.
    EXPECT_EQ(context_.log().texts(),
              (std::vector<std::string>{"PngToTex2D: path=" + missing.string(),
                                        "PngToTex2D: cannot open '" + missing.string() +
                                            "': No such file or directory"}));

    // Cut off inside the image data: the header reads, the image does not.
    const std::vector<std::uint8_t> whole = Distinct()->EncodeToPNG();
    WriteAll(data_ / "cut.png",
             std::vector<std::uint8_t>(whole.begin(), whole.begin() + whole.size() / 2));
    context_.log().Clear();
    EXPECT_EQ(TextureUtils::LoadTextureFromPNG("", "cut.png", false), nullptr);
    // With a start position of 0, rfind can match only at the beginning, so a result of 0 means
    // the text starts with this prefix.
    EXPECT_EQ(context_.log().lines().back().text.rfind("PngToTex2D: cannot decode '", 0), 0u)
        << context_.log().lines().back().text;

    // Shorter than the header chunk's size fields: an error for the caller.
    WriteAll(data_ / "short.png", std::vector<std::uint8_t>(whole.begin(), whole.begin() + 23));
    EXPECT_THROW(TextureUtils::LoadTextureFromPNG("", "short.png", false), TextureFileError);
    WriteAll(data_ / "empty.png", {});
    EXPECT_THROW(TextureUtils::LoadTextureFromPNG("", "empty.png", false), TextureFileError);
}

TEST_F(TexturePngFilesTest, AFolderThatCannotBeMadeIsAnErrorForTheCaller) {
    // A regular file takes the name, so no folder "inner" can be made below it.
    WriteAll(data_ / "taken", {1, 2, 3});
    EXPECT_THROW(TextureUtils::SaveTextureAsPNG(Distinct(), "taken/inner", "a.png"),
                 TextureFileError);
    // The failed save must leave neither a folder nor a partial file behind.
    EXPECT_EQ(FilesBelow(data_), std::vector<std::string>{"taken"});
}

TEST_F(TexturePngFilesTest, NamesThatCouldLeaveTheDataFolderAreRefused) {
    struct Case {
        std::string directory;
        std::string file;
    };
    // The cases cover parent steps, absolute paths, backslashes, a drive name, separators inside
    // the file name, names that are empty or "..", and an embedded zero character. The last one
    // needs its explicit length of 11 (6 + 1 + 4): without it the string would end at the zero and
    // become the ordinary name "escape".
    const Case cases[] = {
        {"..", "escape.png"},
        {"shots/../..", "escape.png"},
        {"/tmp", "escape.png"},
        {scratch_.path().string(), "escape.png"},
        {"shots\\..\\..", "escape.png"},
        {"C:", "escape.png"},
        {"", "../escape.png"},
        {"", "shots/escape.png"},
        {"", ".."},
        {"", ""},
        {"", std::string("escape\0.png", 11)},
    };
    Texture2D* texture = Distinct();
    for (const Case& c : cases) {
        SCOPED_TRACE("'" + c.directory + "', '" + c.file + "'");
        // Cleared before each call, so the last line read below belongs to that call.
        context_.log().Clear();
        TextureUtils::SaveTextureAsPNG(texture, c.directory, c.file);
        // Guards the back() below, which is undefined on an empty list.
        ASSERT_FALSE(context_.log().lines().empty());
        EXPECT_EQ(context_.log().lines().back().text.rfind("SaveTextureAsPNG: refused: ", 0), 0u)
            << context_.log().lines().back().text;
        // The listing starts at the scratch folder, one level above the data folder, and includes
        // folders. For "shots/../.." it therefore also shows that no "shots" was made before the
        // refusal.
        EXPECT_EQ(FilesBelow(scratch_.path()), std::vector<std::string>{"data"});

        context_.log().Clear();
        // Loading refuses the same names with a null result and a message under its own name.
        EXPECT_EQ(TextureUtils::LoadTextureFromPNG(c.directory, c.file, false), nullptr);
        EXPECT_TRUE(
            context_.log().lines().back().text.starts_with("LoadTextureFromPNG: refused: "));
    }
}

}  // namespace
