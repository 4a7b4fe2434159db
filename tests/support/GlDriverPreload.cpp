/*
 * Builds the preload list from a shared sanitizer runtime, if this process has one, and the Mesa
 * libraries found on disk.
 */
#include "support/GlDriverPreload.h"

#include "support/CommandLine.h"

#include <dlfcn.h>

#include <filesystem>
#include <string_view>

namespace testing_support {

std::string PreloadedGlDrivers() {
    std::string preload;
    if (void* init = dlsym(RTLD_DEFAULT, "__asan_init")) {
        Dl_info runtime{};
        // A statically linked runtime resolves to the executable itself, which does not belong in
        // the list; the file name tells the two apart.
        if (dladdr(init, &runtime) != 0 && runtime.dli_fname &&
            std::string_view(runtime.dli_fname).find("libasan") != std::string_view::npos) {
            preload = runtime.dli_fname;
        }
    }
    for (const char* folder : {"/usr/lib/x86_64-linux-gnu", "/usr/lib/aarch64-linux-gnu"}) {
        for (const char* library : {"libGLX_mesa.so.0", "libEGL_mesa.so.0", "dri/swrast_dri.so"}) {
            const std::filesystem::path file = std::filesystem::path(folder) / library;
            if (std::filesystem::exists(file)) {
                // Entries are separated by spaces, which the quotes added below keep within one
                // shell word.
                preload += (preload.empty() ? "" : " ") + file.string();
            }
        }
    }
    return "LD_PRELOAD=" + Quoted(preload) + " ";
}

}  // namespace testing_support
