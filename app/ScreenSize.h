#pragma once

#include <optional>
#include <string>
#include <utility>

namespace app {

// "WIDTHxHEIGHT" in pixels (1..16384 each), as --screen takes it; none when malformed.
std::optional<std::pair<int, int>> ParseScreenSize(const std::string& text);

}  // namespace app
