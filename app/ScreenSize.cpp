/*
 * Splits the text at its first "x" and reads a whole number from each side.
 */
#include "app/ScreenSize.h"

#include <charconv>

namespace app {

std::optional<std::pair<int, int>> ParseScreenSize(const std::string& text) {
    const std::size_t x = text.find('x');
    if (x == std::string::npos) {
        return std::nullopt;
    }
    int width = 0;
    int height = 0;
    const char* begin = text.data();
    const char* end = begin + text.size();
    auto [afterWidth, widthError] = std::from_chars(begin, begin + x, width);
    auto [afterHeight, heightError] = std::from_chars(begin + x + 1, end, height);
    // Each number must use up its whole side: "1080x1920" passes, while "1080x1920x3" stops at the
    // second x and "1080x" has no digits.
    if (widthError != std::errc() || heightError != std::errc() || afterWidth != begin + x ||
        afterHeight != end || width <= 0 || height <= 0 || width > 16384 || height > 16384) {
        return std::nullopt;
    }
    return std::pair{width, height};
}

}  // namespace app
