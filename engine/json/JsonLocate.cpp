/*
 * Finds where in a JSON text the value named by a JSON Pointer begins and gives that place as a
 * line and column. LocateJsonValue runs a Locator, whose Find takes the pointer one token at a
 * time while Enter moves at_ from a container to the matching member or element. The helpers share
 * at_ as their single cursor, which moves forward only, so each expects it to be where the
 * previous one left it. Comments between values are skipped like white space.
 */
#include "engine/json/JsonLocate.h"

#include "engine/json/JsonText.h"

#include <cstddef>
#include <string>

namespace engine {
namespace {

// Walks the text along the pointer only: values off the path are skipped, not descended into.
class Locator {
public:
    // Both are views, so the text and pointer they refer to must outlive the Locator.
    Locator(std::string_view text, std::string_view pointer) : text_(text), pointer_(pointer) {}

    std::optional<std::size_t> Find() {
        SkipSpace();
        while (!pointer_.empty()) {
            const std::size_t end = pointer_.find('/', 1);
            // For "/a/0" the first round takes "a" and leaves "/0"; the second takes "0" and
            // leaves nothing. An empty pointer skips the loop and names the root value.
            const std::string_view token = pointer_.substr(
                1, end == std::string_view::npos ? std::string_view::npos : end - 1);
            pointer_ = end == std::string_view::npos ? std::string_view() : pointer_.substr(end);
            if (!Enter(token)) {
                return std::nullopt;
            }
        }
        // Text that ends before the value has no position to give.
        return at_ < text_.size() ? std::optional<std::size_t>(at_) : std::nullopt;
    }

private:
    // Moves to the start of the member or element named by `token` of the value here.
    bool Enter(std::string_view token) {
        if (Peek() == '{') {
            ++at_;
            for (SkipSpace(); Peek() == '"'; SkipSpace()) {
                const std::string key = ReadString();
                SkipSpace();
                ++at_;  // ':'
                SkipSpace();
                // Escapes the key instead of decoding the token: the key a/b becomes a~1b, just as
                // a pointer spells it. With duplicate keys the first one wins.
                if (Escaped(key) == token) {
                    return true;
                }
                if (!SkipEntry()) {
                    return false;
                }
            }
            return false;
        }
        if (Peek() == '[') {
            // An element token must consist of digits, so the "-" that JSON Pointer uses for the
            // place after the last element is not found.
            std::size_t wanted = 0;
            for (char digit : token) {
                if (digit < '0' || digit > '9') {
                    return false;
                }
                wanted = wanted * 10 + static_cast<std::size_t>(digit - '0');
            }
            ++at_;
            SkipSpace();
            // For token "1" in [7, 8], the first round skips "7, " and the second stops on the 8.
            // Reaching ']' first means the index is out of range.
            for (std::size_t index = 0; Peek() != ']' && at_ < text_.size(); ++index) {
                if (index == wanted) {
                    return true;
                }
                if (!SkipEntry()) {
                    return false;
                }
            }
        }
        return false;
    }

    // Past the value here and the comma after it; false when nothing could be skipped, which
    // only text that does not parse can bring about.
    bool SkipEntry() {
        const std::size_t before = at_;
        SkipValue();
        SkipSpace();
        if (Peek() == ',') {
            ++at_;
            SkipSpace();
        }
        // Lack of progress must be reported, or the loop over elements in Enter would spin forever
        // on text such as "[}".
        return at_ != before;
    }

    static std::string Escaped(const std::string& key) {
        std::string out;
        for (char c : key) {
            out += c == '~' ? "~0" : c == '/' ? "~1" : std::string(1, c);
        }
        return out;
    }

    // Returns '\0' at the end of the text, which matches no bracket or quote, so callers need no
    // bounds check of their own.
    char Peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }

    void SkipSpace() {
        while (at_ < text_.size()) {
            const char c = text_[at_];
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
                ++at_;
            } else if (text_.substr(at_, 2) == "//") {
                const std::size_t end = text_.find('\n', at_);
                at_ = end == std::string_view::npos ? text_.size() : end;
            } else if (text_.substr(at_, 2) == "/*") {
                const std::size_t end = text_.find("*/", at_ + 2);
                at_ = end == std::string_view::npos ? text_.size() : end + 2;
            } else {
                return;
            }
        }
    }

    // A string's text with its simple escapes undone (\u escapes stay as written).
    std::string ReadString() {
        std::string out;
        // Expects at_ on the opening quote and ends just past the closing one.
        for (++at_; at_ < text_.size() && text_[at_] != '"'; ++at_) {
            if (text_[at_] == '\\' && at_ + 1 < text_.size()) {
                const char escaped = text_[++at_];
                out += escaped == 'n' ? '\n' : escaped == 't' ? '\t' : escaped;
            } else {
                out += text_[at_];
            }
        }
        ++at_;
        return out;
    }

    // Nested values are passed by counting depth: {"a":[1]} goes 1, 2, 1, 0 and stops after the
    // last brace. Both bracket kinds share the counter, which is enough for text that parses.
    void SkipValue() {
        const char c = Peek();
        if (c == '"') {
            ReadString();
            return;
        }
        if (c == '{' || c == '[') {
            int depth = 0;
            while (at_ < text_.size()) {
                // Strings and comments are passed whole, so brackets inside them do not disturb
                // the count.
                const char here = text_[at_];
                if (here == '"') {
                    ReadString();
                    continue;
                }
                // Both comment forms are checked because SkipSpace would not move past a lone
                // slash, and this loop would never end.
                if (here == '/' && (text_.substr(at_, 2) == "//" || text_.substr(at_, 2) == "/*")) {
                    SkipSpace();
                    continue;
                }
                ++at_;
                if (here == '{' || here == '[') {
                    ++depth;
                } else if ((here == '}' || here == ']') && --depth == 0) {
                    return;
                }
            }
            return;
        }
        // Numbers, true, false and null end at a separator, or at a slash, where a comment may
        // follow directly.
        while (at_ < text_.size() &&
               std::string_view(",]} \t\r\n/").find(text_[at_]) == std::string_view::npos) {
            ++at_;
        }
    }

    std::string_view text_;
    std::string_view pointer_;
    std::size_t at_ = 0;
};

}  // namespace

// Gives nullopt when the pointer leads to no value in the text.
std::optional<std::pair<int, int>> LocateJsonValue(std::string_view text,
                                                   std::string_view pointer) {
    const std::optional<std::size_t> byte = Locator(text, pointer).Find();
    if (!byte) {
        return std::nullopt;
    }
    // LineAndColumn counts the byte after a parser's error position: one past the value's first.
    return json_text_detail::LineAndColumn(text, *byte + 1);
}

}  // namespace engine
