#pragma once

#include "support/CommandLine.h"

#include <string>

namespace testing_support {

// The first line of `output` that starts with `prefix`, or empty.
std::string LineStartingWith(const std::string& output, const std::string& prefix);

// How often `text` occurs in `output`.
int Occurrences(const std::string& output, const std::string& text);

}  // namespace testing_support
