#pragma once

#include <string>

namespace testing_support {

// An "LD_PRELOAD=... " prefix for a shell command that runs the game binary with the GL drivers
// loaded from the start. The drivers allocate for the life of the process and are unloaded
// before the leak check runs, which leaves those allocations in a module with no name, beyond
// any suppression; preloaded, they stay loaded and reachable (tests/support/gl/PinGlDrivers.cpp
// does the same inside the drawing tests). A sanitizer runtime that is a library of its own comes
// first, as it must.
std::string PreloadedGlDrivers();

}  // namespace testing_support
