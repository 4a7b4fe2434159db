#include "app/DemoScene.h"
#include "engine/platform/DataFolder.h"

#include <CLI/CLI.hpp>

#include <filesystem>
#include <string>

int main(int argc, char** argv) {
    CLI::App cli{"Runner: a casual 3D runner game. Without a sub-command it runs the demo."};
    cli.require_subcommand(0, 1);

    std::string dataDir;
    cli.add_option("--data-dir", dataDir,
                   "folder of the persistent store (default: the per-user data folder)");

    CLI::App* demo = cli.add_subcommand(
        "demo", "Run the headless demo scene: a character walks, runs and reaches the finish.");
    (void)demo;

    CLI11_PARSE(cli, argc, argv);

    const std::filesystem::path dataFolder =
        dataDir.empty() ? engine::DataFolder() : std::filesystem::path(dataDir);
    return app::RunDemo(dataFolder);
}
