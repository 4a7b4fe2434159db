#pragma once

#include <optional>
#include <string_view>
#include <utility>

namespace engine {

// The 1-based line and column where the value at `pointer` (a JSON pointer, "" for the root)
// starts in well-formed JSON `text`, comments allowed; none when no value lies there. For
// messages about values found wrong after parsing, which the parsed document cannot place.
// Costs one pass over the text up to the value.
std::optional<std::pair<int, int>> LocateJsonValue(std::string_view text, std::string_view pointer);

}  // namespace engine
