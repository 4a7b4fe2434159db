#include "engine/json/JsonText.h"

namespace engine::json_text_detail {

std::pair<int, int> LineAndColumn(std::string_view text, std::size_t byte) {
    int line = 1;
    int column = 1;
    for (std::size_t i = 0; i + 1 < byte && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return {line, column};
}

}  // namespace engine::json_text_detail
