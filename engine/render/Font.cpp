/*
 * Turns a TrueType file into a coverage atlas plus per-glyph metrics, then lays out UTF-8 text
 * with them. Load checks the table directory, packs the glyphs with stb_truetype and hands the
 * result to the private constructor. Everything after that works on slots, small indexes into the
 * baked character set that address both the glyph list and the kerning table. Text is split into
 * lines, decoded to code points and mapped to slots by the same helpers whether it is drawn,
 * measured or estimated without a font. Metrics stay in bake pixels until Walk scales them to the
 * style's line height.
 */
#include "engine/render/Font.h"
#include "engine/core/FileRead.h"

#include "engine/core/Log.h"
#include "engine/store/ContentFolder.h"

#include <stb_truetype.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <system_error>

namespace engine {
namespace {

constexpr const char* kSystemFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kContentFont = "fonts/DejaVuSans.ttf";

struct CodeRange {
    char32_t first;
    int count;
};
// Printable ASCII, then U+00A0..U+00FF: the Latin-1 letters and signs.
constexpr std::array<CodeRange, 2> kRanges{{{U' ', 95}, {U'\u00A0', 96}}};
// Must equal the sum of the counts in kRanges: 95 + 96 = 191. The glyph list and each side of the
// kerning table have this size.
constexpr int kSlotCount = 95 + 96;
// 63 - 32 = 31. This holds only while the range starting at the space comes first in kRanges.
constexpr int kQuestionSlot = '?' - ' ';

constexpr int kAtlasWidth = 512;
// A fully covered patch in the top-left corner, then a gap so that filtering and mipmaps of the
// glyphs below never reach into it.
constexpr int kSolidSize = 8;
constexpr int kPackTop = 16;
// Room between glyphs for filtering and the first mipmap levels.
constexpr int kPadding = 4;

// Slots number the ranges back to back. 'A' is 65 - 32 = 33 in the first range; U+00E9 skips the
// first 95 slots and lands on 95 + (0xE9 - 0xA0) = 168. A code in neither range takes the slot of
// '?', so the result is a valid index for whatever was decoded.
int SlotOf(char32_t code) {
    int base = 0;
    for (const CodeRange& range : kRanges) {
        if (code >= range.first && code < range.first + static_cast<char32_t>(range.count)) {
            return base + static_cast<int>(code - range.first);
        }
        base += range.count;
    }
    return kQuestionSlot;
}

// The code point starting at `at`, moving `at` past it. A malformed sequence reads as U+FFFD
// and moves on by one byte, so bad input still advances and shows where it was.
char32_t DecodeNext(std::string_view text, std::size_t& at) {
    // The caller must ensure `at` is inside the text. This is the one byte consumed on a malformed
    // sequence; the continuation bytes are skipped only at the very end, once the whole sequence
    // has passed.
    const auto lead = static_cast<unsigned char>(text[at++]);
    if (lead < 0x80) {
        return lead;
    }
    int length = 0;
    char32_t code = 0;
    // The smallest code point that needs this many bytes; anything lower is an overlong form and
    // is rejected below.
    char32_t least = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 1;
        code = lead & 0x1F;
        least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 2;
        code = lead & 0x0F;
        least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 3;
        code = lead & 0x07;
        least = 0x10000;
    } else {
        return U'\uFFFD';
    }
    if (at + static_cast<std::size_t>(length) > text.size()) {
        return U'\uFFFD';
    }
    // Each continuation byte adds six bits: C3 A9 starts with 3, then (3 << 6) | 0x29 = 233, which
    // is U+00E9.
    for (int i = 0; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + static_cast<std::size_t>(i)]);
        if ((next & 0xC0) != 0x80) {
            return U'\uFFFD';
        }
        code = (code << 6) | (next & 0x3F);
    }
    // Rejects overlong forms (C0 80 decodes to 0, below 0x80), values past the end of Unicode and
    // UTF-16 surrogates, none of which are valid UTF-8.
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        return U'\uFFFD';
    }
    at += static_cast<std::size_t>(length);
    return code;
}

// Glyph slots of one line in order, '\r' skipped.
template <class Visit>
void ForEachSlot(std::string_view line, Visit&& visit) {
    std::size_t at = 0;
    while (at < line.size()) {
        const char32_t code = DecodeNext(line, at);
        if (code != U'\r') {
            visit(SlotOf(code));
        }
    }
}

// Lines of `text` split at '\n', in order.
template <class Visit>
void ForEachLine(std::string_view text, Visit&& visit) {
    // Splitting on raw bytes before decoding works because '\n' cannot occur inside a multi-byte
    // UTF-8 sequence. The visitor runs at least once: empty text is one empty line, and "a\n" is
    // "a" followed by an empty line.
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            visit(text.substr(start));
            return;
        }
        visit(text.substr(start, end - start));
        start = end + 1;
    }
}

// The advance box of a block `width` wide with `lines` lines, placed so that its anchor point is
// at the origin.
Rect PlaceBlock(float width, int lines, const TextStyle& style) {
    // The first line counts in full and each further one adds a baseline step: three lines of
    // height 10 at spacing 1.5 make 10 + 2 * 15 = 40. Callers pass at least one line.
    const float height =
        style.lineHeight + static_cast<float>(lines - 1) * style.lineHeight * style.lineSpacing;
    // Relies on the order of TextAnchor: three columns per row, upper row first. MiddleCenter is
    // 4, so column 1 and row 1; a 10 by 2 block then gets left -5 and top 1, and spans y from -1
    // to 1.
    const int column = static_cast<int>(style.anchor) % 3;
    const int row = static_cast<int>(style.anchor) / 3;
    const float left = -width * 0.5f * static_cast<float>(column);
    const float top = height * 0.5f * static_cast<float>(row);
    return Rect{left, top - height, width, height};
}

// TrueType stores numbers big-endian. Neither reader checks bounds, so the caller must know that
// all the bytes at `at` exist.
std::uint32_t ReadU32(const std::vector<unsigned char>& data, std::size_t at) {
    return (std::uint32_t{data[at]} << 24) | (std::uint32_t{data[at + 1]} << 16) |
           (std::uint32_t{data[at + 2]} << 8) | std::uint32_t{data[at + 3]};
}

std::uint32_t ReadU16(const std::vector<unsigned char>& data, std::size_t at) {
    return (std::uint32_t{data[at]} << 8) | std::uint32_t{data[at + 1]};
}

// stb_truetype trusts the table directory, so a truncated or foreign file is caught here: every
// table it reads must lie inside the file and the ones it needs must be present and long enough.
// Returns the offset of the font in the file, or -1 with the reason.
int CheckTableDirectory(const std::vector<unsigned char>& data, std::string& reason) {
    if (data.size() < 12 || stbtt_GetNumberOfFonts(data.data()) < 1) {
        reason = "not a TrueType font";
        return -1;
    }
    std::size_t font = 0;
    if (ReadU32(data, 0) == 0x74746366) {  // "ttcf": a collection, of which the first font is used
        if (data.size() < 16) {
            reason = "truncated font collection";
            return -1;
        }
        font = ReadU32(data, 12);
    }
    if (font + 12 > data.size()) {
        reason = "truncated table directory";
        return -1;
    }
    // The 12-byte header holds the table count at byte 4 and is followed by 16-byte records. With
    // 17 tables, 12 + 17 * 16 = 284 bytes must be there before the loop may read them.
    const std::size_t tables = ReadU16(data, font + 4);
    if (font + 12 + tables * 16 > data.size()) {
        reason = "truncated table directory";
        return -1;
    }
    struct Required {
        const char* tag;
        std::uint32_t minimumLength;
        bool found = false;
    };
    std::array<Required, 5> required{
        {{"cmap", 4}, {"head", 54}, {"hhea", 36}, {"hmtx", 4}, {"maxp", 6}}};
    bool outlines = false;
    for (std::size_t i = 0; i < tables; ++i) {
        const std::size_t record = font + 12 + i * 16;
        const std::string tag(reinterpret_cast<const char*>(&data[record]), 4);
        // Held in 64 bits so that the sum of two 32-bit values cannot wrap round and slip under
        // the file size. Offsets count from the start of the file, also within a collection.
        const std::uint64_t offset = ReadU32(data, record + 8);
        const std::uint64_t length = ReadU32(data, record + 12);
        if (offset + length > data.size()) {
            reason = "table '" + tag + "' reaches past the end of the file";
            return -1;
        }
        for (Required& table : required) {
            if (tag == table.tag) {
                table.found = length >= table.minimumLength;
            }
        }
        // Either outline format will do: 'glyf' or 'CFF ', whose tag is padded with a space to
        // four characters.
        outlines = outlines || tag == "glyf" || tag == "CFF ";
    }
    for (const Required& table : required) {
        if (!table.found) {
            reason = std::string("missing or short '") + table.tag + "' table";
            return -1;
        }
    }
    if (!outlines) {
        reason = "no glyph outlines";
        return -1;
    }
    return static_cast<int>(font);
}

}  // namespace

// Metrics and atlas corners of one slot, unscaled. A blank glyph yields no quad but still moves
// the pen by its advance.
struct Font::Glyph {
    Vec2 min{0.0f};  // bake pixels from the pen on the baseline, y up
    Vec2 max{0.0f};
    Vec2 uvAtMin{0.0f};
    Vec2 uvAtMax{0.0f};
    float advance = 0.0f;
    bool blank = true;
};

// What Load gathers for the constructor. The glyphs are indexed by slot, the kerning by left *
// kSlotCount + right.
struct Font::Baked {
    std::vector<std::uint8_t> atlas;
    int height = 0;
    float ascent = 0.0f;
    std::vector<Glyph> glyphs;
    std::vector<float> kerning;
};

// The solid coordinate is the centre of the 8 by 8 patch, texel position (4, 4), which leaves four
// covered texels on every side for filtering.
Font::Font(Baked baked)
    : atlas_(std::move(baked.atlas)),
      atlasWidth_(kAtlasWidth),
      atlasHeight_(baked.height),
      solidUv_(kSolidSize * 0.5f / static_cast<float>(kAtlasWidth),
               kSolidSize * 0.5f / static_cast<float>(baked.height)),
      ascent_(baked.ascent),
      glyphs_(std::move(baked.glyphs)),
      kerning_(std::move(baked.kerning)) {}

// Defined here because destroying the glyph vector needs the complete Glyph type, which the header
// only declares.
Font::~Font() = default;

std::unique_ptr<Font> Font::Load(const std::filesystem::path& file, std::string& error) {
    const auto fail = [&](const std::string& reason) {
        error = "cannot load the font " + file.string() + ": " + reason;
        return nullptr;
    };
    std::string why;
    const std::optional<std::string> contents = ReadWholeFile(file, why);
    if (!contents) {
        return fail(why);
    }
    // stb_truetype keeps a pointer into these bytes instead of copying them, so they must outlive
    // `info` and the packing below. Nothing in the finished Font refers to them.
    const std::vector<unsigned char> data(contents->begin(), contents->end());
    std::string reason;
    const int offset = CheckTableDirectory(data, reason);
    if (offset < 0) {
        return fail(reason);
    }
    stbtt_fontinfo info{};
    if (!stbtt_InitFont(&info, data.data(), offset)) {
        return fail("not a TrueType font stb_truetype can read");
    }
    // Index 0 means the font lacks the character. Without this check the substitution further down
    // would have nothing to copy from.
    if (stbtt_FindGlyphIndex(&info, '?') == 0) {
        return fail("no '?' glyph to stand in for missing ones");
    }

    Baked baked;
    std::vector<stbtt_packedchar> packed(kSlotCount);
    bool fits = false;
    // Tries heights 256, 512, 1024, 2048 and 4096 at a fixed width and keeps the first that holds
    // all glyphs. The loop leaves by break, so baked.height still names the size that fitted.
    for (baked.height = 256; baked.height <= 4096; baked.height *= 2) {
        baked.atlas.assign(static_cast<std::size_t>(kAtlasWidth) * baked.height, 0);
        stbtt_pack_context context{};
        // The packer sees a buffer that begins kPackTop rows down and is that much shorter, so it
        // cannot touch the solid patch. Its y coordinates therefore start at atlas row 16, and the
        // texture coordinates below add kPackTop back.
        if (!stbtt_PackBegin(&context, baked.atlas.data() + kPackTop * kAtlasWidth, kAtlasWidth,
                             baked.height - kPackTop, kAtlasWidth, kPadding, nullptr)) {
            return fail("cannot start baking the atlas");
        }
        std::array<stbtt_pack_range, kRanges.size()> ranges{};
        int slot = 0;
        for (std::size_t i = 0; i < kRanges.size(); ++i) {
            ranges[i].font_size = kBakeHeight;
            ranges[i].first_unicode_codepoint_in_range = static_cast<int>(kRanges[i].first);
            ranges[i].num_chars = kRanges[i].count;
            // Both ranges write into one array, the second starting at entry 95, which gives
            // `packed` the same numbering as SlotOf.
            ranges[i].chardata_for_range = packed.data() + slot;
            slot += kRanges[i].count;
        }
        fits = stbtt_PackFontRanges(&context, data.data(), offset, ranges.data(),
                                    static_cast<int>(ranges.size())) != 0;
        stbtt_PackEnd(&context);
        if (fits) {
            break;
        }
    }
    if (!fits) {
        return fail("the glyphs do not fit a 4096-texel atlas");
    }
    // Has to come after the packing loop, since every attempt resets the whole atlas to zero.
    for (int y = 0; y < kSolidSize; ++y) {
        std::fill_n(baked.atlas.begin() + y * kAtlasWidth, kSolidSize, std::uint8_t{255});
    }

    const float scale = stbtt_ScaleForPixelHeight(&info, kBakeHeight);
    int ascent = 0;
    int descent = 0;
    int lineGap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &lineGap);
    baked.ascent = static_cast<float>(ascent) * scale;

    const float width = static_cast<float>(kAtlasWidth);
    const float height = static_cast<float>(baked.height);
    std::vector<int> glyphIndex(kSlotCount);
    baked.glyphs.resize(kSlotCount);
    int slot = 0;
    for (const CodeRange& range : kRanges) {
        for (int i = 0; i < range.count; ++i, ++slot) {
            glyphIndex[slot] = stbtt_FindGlyphIndex(&info, static_cast<int>(range.first) + i);
            const stbtt_packedchar& p = packed[slot];
            Glyph& glyph = baked.glyphs[slot];
            // stb_truetype measures y downwards from the baseline, so the signs flip and top and
            // bottom swap: yoff -35 and yoff2 0 become a glyph from y 0 up to 35.
            glyph.min = Vec2(p.xoff, -p.yoff2);
            glyph.max = Vec2(p.xoff2, -p.yoff);
            // The lower edge of the glyph is the larger atlas row, so `min` pairs with y1 and
            // `max` with y0.
            glyph.uvAtMin = Vec2(p.x0 / width, (p.y1 + kPackTop) / height);
            glyph.uvAtMax = Vec2(p.x1 / width, (p.y0 + kPackTop) / height);
            glyph.advance = p.xadvance;
            glyph.blank = p.x1 <= p.x0 || p.y1 <= p.y0;
        }
    }
    // The font's own missing-glyph box would say nothing about what is missing; '?' is the rule.
    for (slot = 0; slot < kSlotCount; ++slot) {
        // The glyph index is replaced along with the metrics so that the kerning computed next
        // treats the slot as a '?' too.
        if (glyphIndex[slot] == 0) {
            glyphIndex[slot] = glyphIndex[kQuestionSlot];
            baked.glyphs[slot] = baked.glyphs[kQuestionSlot];
        }
    }
    // Filled for every ordered pair, 191 * 191 = 36481 entries, so layout needs only a lookup. 'A'
    // before 'V' is 33 * 191 + 54 = 6357.
    baked.kerning.resize(static_cast<std::size_t>(kSlotCount) * kSlotCount);
    for (int left = 0; left < kSlotCount; ++left) {
        for (int right = 0; right < kSlotCount; ++right) {
            baked.kerning[static_cast<std::size_t>(left) * kSlotCount + right] =
                static_cast<float>(
                    stbtt_GetGlyphKernAdvance(&info, glyphIndex[left], glyphIndex[right])) *
                scale;
        }
    }
    return std::unique_ptr<Font>(new Font(std::move(baked)));
}

std::filesystem::path Font::DefaultFile() {
    std::filesystem::path content = ContentFolder() / kContentFont;
    // The error_code overload turns a failed file query into false instead of an exception, which
    // leads to the system font.
    std::error_code ignored;
    if (std::filesystem::is_regular_file(content, ignored)) {
        return content;
    }
    return kSystemFont;
}

const Font* Font::Default() {
    // A function-local static runs its initializer once, even with concurrent first calls. A
    // failed load is kept as null too, so it is neither retried nor logged again.
    static const std::unique_ptr<Font> font = [] {
        std::string error;
        std::unique_ptr<Font> loaded = Load(DefaultFile(), error);
        if (!loaded) {
            Log::Error(error + "; text is measured by estimate and not drawn");
        }
        return loaded;
    }();
    return font.get();
}

// Width in bake pixels, which callers must scale. Kerning is added between neighbours, so the
// first glyph gets none; an empty line is 0 wide.
float Font::LineAdvance(std::string_view line) const {
    float advance = 0.0f;
    int previous = -1;
    ForEachSlot(line, [&](int slot) {
        if (previous >= 0) {
            advance += kerning_[static_cast<std::size_t>(previous) * kSlotCount + slot];
        }
        advance += glyphs_[slot].advance;
        previous = slot;
    });
    return advance;
}

template <class Emit>
Rect Font::Walk(std::string_view text, const TextStyle& style, Emit&& emit) const {
    int lines = 0;
    float widest = 0.0f;
    // The first pass finds the line count and the widest line, because the block cannot be placed
    // or a line aligned before both are known. The second pass emits the quads.
    ForEachLine(text, [&](std::string_view line) {
        ++lines;
        widest = std::max(widest, LineAdvance(line));
    });
    const float scale = style.lineHeight / kBakeHeight;
    const Rect box = PlaceBlock(widest * scale, lines, style);
    const float align = static_cast<float>(style.alignment) * 0.5f;

    // Bounds start from the advance box, so blank text keeps its size and glyphs can only enlarge
    // it.
    Vec2 low(box.x, box.y);
    Vec2 high(box.xMax(), box.yMax());
    // The top of the block is the first line's ascent, so its baseline lies one scaled ascent
    // lower; later lines step down from there.
    float baseline = box.yMax() - ascent_ * scale;
    ForEachLine(text, [&](std::string_view line) {
        float pen = box.x + (box.width - LineAdvance(line) * scale) * align;
        int previous = -1;
        ForEachSlot(line, [&](int slot) {
            if (previous >= 0) {
                pen += kerning_[static_cast<std::size_t>(previous) * kSlotCount + slot] * scale;
            }
            const Glyph& glyph = glyphs_[slot];
            if (!glyph.blank) {
                const Vec2 origin(pen, baseline);
                const GlyphQuad quad{origin + glyph.min * scale, origin + glyph.max * scale,
                                     glyph.uvAtMin, glyph.uvAtMax};
                low = glm::min(low, quad.min);
                high = glm::max(high, quad.max);
                emit(quad);
            }
            pen += glyph.advance * scale;
            previous = slot;
        });
        baseline -= style.lineHeight * style.lineSpacing;
    });
    return Rect{low.x, low.y, high.x - low.x, high.y - low.y};
}

Rect Font::Layout(std::string_view text, const TextStyle& style,
                  std::vector<GlyphQuad>& quads) const {
    return Walk(text, style, [&quads](const GlyphQuad& quad) { quads.push_back(quad); });
}

Rect Font::Measure(std::string_view text, const TextStyle& style) const {
    // Runs the same walk with an emitter that does nothing, which keeps the bounds identical to
    // Layout's.
    return Walk(text, style, [](const GlyphQuad&) {});
}

Rect MeasureText(const Font* font, std::string_view text, const TextStyle& style) {
    if (font != nullptr) {
        return font->Measure(text, style);
    }
    int lines = 0;
    int longest = 0;
    ForEachLine(text, [&](std::string_view line) {
        ++lines;
        int characters = 0;
        // Counts decoded characters, not bytes, so a two-byte letter counts once. Five characters
        // at line height 2 come out 5 * 0.5 * 2 = 5 wide.
        ForEachSlot(line, [&characters](int) { ++characters; });
        longest = std::max(longest, characters);
    });
    return PlaceBlock(static_cast<float>(longest) * 0.5f * style.lineHeight, lines, style);
}

}  // namespace engine
