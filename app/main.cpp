#include "app/DemoScene.h"
#include "engine/platform/DataFolder.h"
#include "engine/scene/StageLinter.h"
#include "game/GameComponents.h"

#include <CLI/CLI.hpp>

#include <cstdio>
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

    std::string stage;
    CLI::App* lint = cli.add_subcommand(
        "lint", "Check a stage file: errors and what the game would skip; status 1 on errors.");
    lint->add_option("STAGE", stage, "the stage file")->required();

    CLI11_PARSE(cli, argc, argv);

    if (*lint) {
        game::RegisterGameComponents();
        const engine::LintReport report = engine::LintStage(stage);
        std::fputs(report.Format().c_str(), stdout);
        return report.HasErrors() ? 1 : 0;
    }

    const std::filesystem::path dataFolder =
        dataDir.empty() ? engine::DataFolder() : std::filesystem::path(dataDir);
    return app::RunDemo(dataFolder);
}
