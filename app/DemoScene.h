#pragma once

#include <filesystem>

namespace app {

// Headless demo: a character walks, runs and reaches the finish in a scene built in code; the
// bus carries the finish to a listener, coins are earned on the way and saved in the store.
// Returns the process exit status.
int RunDemo(const std::filesystem::path& dataFolder);

}  // namespace app
