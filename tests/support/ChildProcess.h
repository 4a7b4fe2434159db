#pragma once

#include <string>

namespace testing_support {

// Runs one test of this test binary in a new process, with `variable`=`value` added to its
// environment, and returns its exit status (-1 when it could not run). The child test reads the
// variable to know it is the child; run alone, it skips.
int RunTestInChildProcess(const std::string& testFilter, const std::string& variable,
                          const std::string& value);

}  // namespace testing_support
