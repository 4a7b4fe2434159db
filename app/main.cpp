#include "app/DemoScene.h"
#include "engine/platform/DataFolder.h"

#include <cstdio>
#include <string_view>

namespace {

void PrintUsage() {
    std::puts(
        "usage: runner [--data-dir DIR]\n"
        "  Runs the headless demo scene and prints its log.\n"
        "  --data-dir DIR  folder of the persistent store (default: the per-user data folder)");
}

}  // namespace

int main(int argc, char** argv) {
    std::filesystem::path dataFolder;
    for (int i = 1; i < argc; ++i) {
        std::string_view argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            PrintUsage();
            return 0;
        }
        if (argument == "--data-dir" && i + 1 < argc) {
            dataFolder = argv[++i];
            continue;
        }
        std::fprintf(stderr, "runner: unknown argument '%s'\n", argv[i]);
        PrintUsage();
        return 2;
    }
    return app::RunDemo(dataFolder.empty() ? engine::DataFolder() : dataFolder);
}
