#include <dlfcn.h>

#include <array>

namespace {

// The GL drivers allocate for the life of the process and are unloaded before the leak check
// runs, which leaves their allocations without a module name to suppress them by. Keeping them
// loaded lets tests/lsan-gl.supp name them. Linked into the drawing tests only.
const bool kPinned = [] {
    constexpr std::array kLibraries = {"libEGL_mesa.so.0", "libGLX_mesa.so.0",
                                       "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so",
                                       "/usr/lib/aarch64-linux-gnu/dri/swrast_dri.so"};
    for (const char* library : kLibraries) {
        dlopen(library, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
    }
    return true;
}();

}  // namespace
