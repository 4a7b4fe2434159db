/*
 * Searches captured command output line by line for a prefix, or as a whole for repeated text.
 */
#include "support/CommandOutput.h"

#include <sstream>

namespace testing_support {

std::string LineStartingWith(const std::string& output, const std::string& prefix) {
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.starts_with(prefix)) {
            return line;
        }
    }
    return "";
}

int Occurrences(const std::string& output, const std::string& text) {
    int count = 0;
    // The search resumes behind each match, so overlapping matches are not counted: "aa" occurs
    // twice in "aaaa", not three times.
    for (std::size_t at = output.find(text); at != std::string::npos;
         at = output.find(text, at + text.size())) {
        ++count;
    }
    return count;
}

}  // namespace testing_support
