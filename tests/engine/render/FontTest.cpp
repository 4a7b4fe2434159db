/*
 * Checks text layout, measurement, UTF-8 decoding, the glyph atlas and the loading of font files.
 * The first fixture borrows the default font and turns text into glyph quads through a helper; its
 * tests compare those quads with measured widths and with quads of simpler texts, so hardly any
 * font metric is written down as a number. The second fixture works with files in a temporary
 * folder, where damaged fonts are cut from a real system font, which therefore has to be
 * installed.
 */
#include "engine/render/Font.h"
#include "engine/store/ContentFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using engine::Font;
using engine::GlyphQuad;
using engine::MeasureText;
using engine::Rect;
using engine::TextAlignment;
using engine::TextAnchor;
using engine::TextStyle;

namespace {

// Supplies the default font to each test. The fatal assertion in SetUp keeps a test body from
// running when the font is null, so the tests use font_ without checking it.
class FontTest : public ::testing::Test {
protected:
    void SetUp() override {
        font_ = Font::Default();
        ASSERT_NE(font_, nullptr) << "the default font did not load; see the log";
    }

    // Starts from an empty vector, so index 0 is the first glyph drawn. Indices count quads, not
    // characters: spaces and line breaks leave none.
    std::vector<GlyphQuad> Quads(std::string_view text, const TextStyle& style = {}) const {
        std::vector<GlyphQuad> quads;
        font_->Layout(text, style, quads);
        return quads;
    }

    // Borrowed from Font::Default(); the fixture does not free it.
    const Font* font_ = nullptr;
};

TEST_F(FontTest, AnchorPutsItsPointOfTheBlockAtTheOrigin) {
    const struct {
        TextAnchor anchor;
        float column;  // 0 left edge, 0.5 middle, 1 right edge
        float row;     // 0 top edge, 0.5 middle, 1 bottom edge
    } cases[] = {
        {TextAnchor::UpperLeft, 0, 0},          {TextAnchor::UpperCenter, 0.5f, 0},
        {TextAnchor::UpperRight, 1, 0},         {TextAnchor::MiddleLeft, 0, 0.5f},
        {TextAnchor::MiddleCenter, 0.5f, 0.5f}, {TextAnchor::MiddleRight, 1, 0.5f},
        {TextAnchor::LowerLeft, 0, 1},          {TextAnchor::LowerCenter, 0.5f, 1},
        {TextAnchor::LowerRight, 1, 1},
    };
    // Only the width has to come from the font. The height is known: two lines of height 2 at the
    // default spacing make 4.
    const Rect reference = font_->Measure("Hello\nWorld", {2.0f});
    for (const auto& c : cases) {
        TextStyle style{2.0f};
        style.anchor = c.anchor;
        const Rect block = font_->Measure("Hello\nWorld", style);
        EXPECT_NEAR(block.width, reference.width, 1e-4f) << static_cast<int>(c.anchor);
        EXPECT_NEAR(block.height, 4.0f, 1e-4f) << static_cast<int>(c.anchor);
        EXPECT_NEAR(block.x + block.width * c.column, 0.0f, 1e-4f) << static_cast<int>(c.anchor);
        // Y grows upward, so the top edge is yMax and row counts down from there. For MiddleCenter
        // the block reaches up to 2, and 2 - 4 * 0.5 gives 0.
        EXPECT_NEAR(block.yMax() - block.height * c.row, 0.0f, 1e-4f) << static_cast<int>(c.anchor);
    }
}

TEST_F(FontTest, AlignmentShiftsShorterLinesWithinTheBlock) {
    // The "i" alone shows where its glyph sits relative to the start of its line.
    const GlyphQuad alone = Quads("i").front();
    const float lineWidth = font_->Measure("i", {}).width;
    const float blockWidth = font_->Measure("WWWW", {}).width;
    // Without plenty of spare width the three alignments would put the short line at nearly the
    // same place, and the checks below would prove little.
    ASSERT_GT(blockWidth, lineWidth * 3.0f);
    const struct {
        TextAlignment alignment;
        float share;  // of the spare width left of the line
    } cases[] = {
        {TextAlignment::Left, 0.0f}, {TextAlignment::Center, 0.5f}, {TextAlignment::Right, 1.0f}};
    for (const auto& c : cases) {
        TextStyle style;
        style.alignment = c.alignment;
        const std::vector<GlyphQuad> quads = Quads("WWWW\ni", style);
        // The line break adds no quad, so four W and one i make five, with the i last.
        ASSERT_EQ(quads.size(), 5u);
        const GlyphQuad& i = quads.back();
        EXPECT_NEAR(i.min.x, (blockWidth - lineWidth) * c.share + alone.min.x, 1e-4f)
            << static_cast<int>(c.alignment);
        // The default line height is 1, so the second line sits one unit below the first.
        EXPECT_NEAR(i.min.y, alone.min.y - 1.0f, 1e-4f) << static_cast<int>(c.alignment);
        // The widest line fills the block whatever the alignment.
        EXPECT_NEAR(quads.front().min.x, Quads("W").front().min.x, 1e-4f);
    }
}

TEST_F(FontTest, LineSpacingSetsTheDistanceBetweenBaselines) {
    for (const float spacing : {0.5f, 1.0f, 1.5f}) {
        TextStyle style{3.0f};
        style.lineSpacing = spacing;
        // The same letter on each line makes the difference between two quads equal to the
        // distance between their baselines.
        const std::vector<GlyphQuad> quads = Quads("A\nA\nA", style);
        ASSERT_EQ(quads.size(), 3u);
        // Upper lines have the larger y, so the difference is positive: 3 * 0.5 = 1.5 at the
        // tightest spacing.
        EXPECT_NEAR(quads[0].min.y - quads[1].min.y, 3.0f * spacing, 1e-4f) << spacing;
        EXPECT_NEAR(quads[1].min.y - quads[2].min.y, 3.0f * spacing, 1e-4f) << spacing;
        // Spacing stretches the two gaps but not the last line. At 1.5 the height is 3 + 2 * 4.5 =
        // 12.
        EXPECT_NEAR(font_->Measure("A\nA\nA", style).height, 3.0f + 2 * 3.0f * spacing, 1e-4f)
            << spacing;
    }
}

TEST_F(FontTest, BoundsFollowTheRealGlyphWidthsAndTheLineHeight) {
    const Rect ab = font_->Measure("ab", {});
    const Rect abc = font_->Measure("abc", {});
    EXPECT_GT(abc.width, ab.width);
    EXPECT_NEAR(ab.height, 1.0f, 1e-4f);
    EXPECT_NEAR(font_->Measure("ab\nab", {}).height, 2.0f, 1e-4f);
    // Rules out a fixed advance per character, which would make both widths equal.
    EXPECT_GT(font_->Measure("MMMM", {}).width, font_->Measure("iiii", {}).width * 2.0f);
    // Kerning pulls the pair together.
    EXPECT_LT(font_->Measure("AV", {}).width,
              font_->Measure("A", {}).width + font_->Measure("V", {}).width - 0.01f);
    // A space advances the pen but adds no quad.
    const std::vector<GlyphQuad> spaced = Quads("a b");
    ASSERT_EQ(spaced.size(), 2u);
    // Compared with "ab", so that the extra distance can only come from the space.
    EXPECT_GT(spaced[1].min.x, Quads("ab")[1].min.x + 0.1f);

    // The value in braces is the line height. Widths must scale with it in proportion, and one
    // line is exactly that high.
    const Rect doubled = font_->Measure("Hello", {2.0f});
    const Rect single = font_->Measure("Hello", {1.0f});
    EXPECT_NEAR(doubled.width, single.width * 2.0f, 1e-4f);
    EXPECT_NEAR(doubled.height, 2.0f, 1e-4f);
    // An empty text is one empty line.
    EXPECT_NEAR(font_->Measure("", {}).width, 0.0f, 1e-6f);
    EXPECT_NEAR(font_->Measure("", {}).height, 1.0f, 1e-6f);
}

TEST_F(FontTest, CharactersWithoutAGlyphDrawAsQuestionMarks) {
    const GlyphQuad question = Quads("?").front();
    const float questionAdvance = font_->Measure("?", {}).width;
    const struct {
        const char* text;
        // How many question marks the bytes turn into, which is also the number of quads.
        std::size_t marks;
    } cases[] = {
        {"\xE2\x82\xAC", 1},               // the euro sign, outside the baked set
        {"\xE4\xB8\xAD", 1},               // a CJK character
        {"\t", 1},           {"\xFF", 1},  // never valid in UTF-8
        {"\xC3", 1},                       // a sequence cut short at the end
        {"\xE2\x82", 2},                   // each byte of a broken sequence stands alone
        {"\xC0\xAF", 2},                   // an overlong slash
    };
    for (const auto& c : cases) {
        const std::vector<GlyphQuad> quads = Quads(c.text);
        ASSERT_EQ(quads.size(), c.marks) << c.text;
        for (const GlyphQuad& quad : quads) {
            // Equal atlas corners mean that the same glyph image is drawn.
            EXPECT_EQ(quad.uvAtMin, question.uvAtMin) << c.text;
            EXPECT_EQ(quad.uvAtMax, question.uvAtMax) << c.text;
        }
        // Only the first mark starts where a lone question mark does; a second one is moved on by
        // the advance.
        EXPECT_EQ(quads[0].min, question.min) << c.text;
        // Two marks are wider than one advance, so the width is compared only where a single mark
        // is expected.
        if (c.marks == 1) {
            EXPECT_NEAR(font_->Measure(c.text, {}).width, questionAdvance, 1e-6f) << c.text;
        }
    }
    // Latin-1 letters have glyphs of their own, and a bad byte does not swallow what follows.
    for (const char* text : {"\xC3\xA9", "\xC3\x9F", "\xC2\xA9"}) {
        EXPECT_NE(Quads(text).front().uvAtMin, question.uvAtMin) << text;
    }
    // The literal is split because a hex escape takes in all hex digits that follow it, and A is
    // one: "\xFFA" would be a single escape too large for a char. The joined text is the bad byte
    // and then A, which gives two quads.
    EXPECT_EQ(Quads("\xFF"
                    "A")
                  .size(),
              2u);
    EXPECT_EQ(Quads("\xFF"
                    "A")[1]
                  .uvAtMin,
              Quads("A")[0].uvAtMin);
    // Windows line ends read like plain ones.
    EXPECT_EQ(Quads("A\r\nB")[1].min, Quads("A\nB")[1].min);
}

TEST_F(FontTest, AtlasCoversTheGlyphsWhereTheirCoordinatesPoint) {
    // Scales coordinates in the range 0 to 1 to a texel, rounds down and reads the atlas row by
    // row. In an atlas 512 wide, u = 0.5 reads column 256. Both coordinates must stay below 1,
    // since 1 would land one past the last column or row.
    const auto coverage = [&](engine::Vec2 uv) {
        const int x = static_cast<int>(uv.x * static_cast<float>(font_->atlasWidth()));
        const int y = static_cast<int>(uv.y * static_cast<float>(font_->atlasHeight()));
        return font_->atlas()[static_cast<std::size_t>(y) * font_->atlasWidth() + x];
    };
    EXPECT_EQ(coverage(font_->solidUv()), 255);
    ASSERT_EQ(font_->atlas().size(),
              static_cast<std::size_t>(font_->atlasWidth()) * font_->atlasHeight());
    // The middle of an "I" is solid ink; the same spot of an "O" is its empty inside.
    const GlyphQuad i = Quads("I").front();
    const GlyphQuad o = Quads("O").front();
    // The midpoint of the two corners is the centre of the glyph whichever way v runs in the
    // atlas.
    EXPECT_GT(coverage((i.uvAtMin + i.uvAtMax) * 0.5f), 200);
    EXPECT_LT(coverage((o.uvAtMin + o.uvAtMax) * 0.5f), 50);
}

TEST_F(FontTest, WithoutAFontTextIsMeasuredAtHalfALineHeightPerCharacter) {
    TextStyle style{1.0f};
    style.anchor = TextAnchor::MiddleCenter;
    // A null font is accepted here and switches to the estimate. The longer line has 4 characters,
    // so the width is 4 * 0.5 = 2, and two lines of height 1 make 2.
    const Rect estimate = MeasureText(nullptr, "x 20\nx \xC3\xA9", style);
    EXPECT_NEAR(estimate.width, 2.0f, 1e-5f);
    EXPECT_NEAR(estimate.height, 2.0f, 1e-5f);
    // MiddleCenter leaves half of the 2 by 2 block on each side of the origin, so its lower left
    // corner is at (-1, -1).
    EXPECT_NEAR(estimate.x, -1.0f, 1e-5f);
    EXPECT_NEAR(estimate.y, -1.0f, 1e-5f);
    const Rect measured = MeasureText(font_, "x 20", style);
    // With a font the estimate plays no part, so the width must match the font's own exactly.
    EXPECT_EQ(measured.width, font_->Measure("x 20", style).width);
}

class FontFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // folder. Tests within one process reuse the name, which works because TearDown deletes
        // the folder.
        folder_ =
            std::filesystem::temp_directory_path() / ("runner-fonts-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override {
        // The content folder is a global setting that outlives the test; left set, it would point
        // later tests at a deleted folder.
        engine::SetContentFolder({});
        std::filesystem::remove_all(folder_);
    }

    // Creates the parent folders first, so a name such as "fonts/DejaVuSans.ttf" works as well as
    // a plain one.
    std::filesystem::path Write(const std::string& name, const std::string& bytes) {
        const std::filesystem::path path = folder_ / name;
        std::filesystem::create_directories(path.parent_path());
        // The unnamed stream is closed at the end of this statement, so the file is complete
        // before its path is returned.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    // Gives an empty string when the font cannot be opened.
    static std::string SystemFontBytes() {
        std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    std::filesystem::path folder_;
};

TEST_F(FontFileTest, UnusableFilesFailWithTheFileAndTheReason) {
    const std::string real = SystemFontBytes();
    // Stops here if the system font could not be read: the byte edits and cuts below need real
    // data.
    ASSERT_GT(real.size(), 100000u);
    // A TrueType file opens with a 12-byte header whose bytes 4 and 5 hold the number of tables.
    std::string noTables = real.substr(0, 12);
    noTables[4] = 0;  // a directory of zero tables
    noTables[5] = 0;
    // The damage is graded so that each check in the loader is reached. Keeping 40 bytes leaves
    // the header and 28 bytes of 16-byte table records, so the directory itself is cut. Half of
    // the file keeps the directory whole, but tables it lists lie beyond the end.
    const struct {
        std::filesystem::path file;
        const char* reason;
    } cases[] = {
        {folder_ / "missing.ttf", "no such file"},
        {folder_, "it is a folder"},
        {Write("empty.ttf", ""), "not a TrueType font"},
        {Write("text.ttf", "this is not a font, only some words in a file"), "not a TrueType"},
        {Write("cut-directory.ttf", real.substr(0, 40)), "truncated table directory"},
        {Write("cut-tables.ttf", real.substr(0, real.size() / 2)), "past the end"},
        {Write("no-tables.ttf", noTables), "missing or short 'cmap'"},
    };
    for (const auto& c : cases) {
        // Fresh for each case, so a message left by an earlier failure cannot satisfy the checks.
        std::string error;
        EXPECT_EQ(Font::Load(c.file, error), nullptr) << c.file;
        EXPECT_NE(error.find(c.file.string()), std::string::npos) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    std::string error;
    // The undamaged bytes load from the same folder, so the failures above come from the damage
    // and not from the place.
    EXPECT_NE(Font::Load(Write("copy.ttf", real), error), nullptr) << error;
}

TEST_F(FontFileTest, ContentFolderFontTakesPrecedenceOverTheSystemOne) {
    engine::SetContentFolder(folder_);
    // The content folder is still empty, so the lookup falls back to the system path.
    EXPECT_EQ(Font::DefaultFile(), "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    const std::filesystem::path own = Write("fonts/DejaVuSans.ttf", SystemFontBytes());
    // The file appeared after the first call, so the answer must be looked up again and not
    // remembered.
    EXPECT_EQ(Font::DefaultFile(), own);
}

}  // namespace
