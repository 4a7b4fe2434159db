/*
 * Parses the command line and hands over to one command, whose status becomes the program's. Run
 * declares the arguments of every sub-command first, each option bound to a local variable or a
 * struct member that parsing fills in. Only after parsing does it set the data folder, and then it
 * tests the sub-commands in turn and falls back to play when none was named. main wraps Run so
 * that an exception ends in a message and status 2.
 */
#include "app/Commands.h"
#include "app/ComponentReference.h"
#include "app/DemoScene.h"
#include "app/Play.h"
#include "app/Playtest.h"
#include "app/Plot.h"
#include "app/Screenshot.h"
#include "app/window/ImGuiInspector.h"
#include "engine/store/DataFolder.h"

#include <CLI/CLI.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>

namespace {

// CLI11's PositiveNumber lets "nan" and "inf" through, which no time may be.
const CLI::Validator kFinitePositive(
    [](const std::string& text) -> std::string {
        double value = 0.0;
        // "abc" fails the conversion, "inf" and "nan" fail isfinite, and "0" or "-1" fail the last
        // test. NaN needs isfinite, as comparing it with 0 is false either way.
        if (!CLI::detail::lexical_cast(text, value) || !std::isfinite(value) || value <= 0.0) {
            return "expected a finite number above 0, got " + text;
        }
        // CLI11 reads an empty string from a validator as accepted.
        return {};
    },
    "POSITIVE");

int Run(int argc, char** argv) {
    CLI::App cli{
        "Runner: a casual 3D runner game. Without a sub-command it plays the first stage in a "
        "window, or, with no display, runs it headless with the autoplay pilot."};
    // No sub-command or one; two are a parse error, so at most one of the tests after parsing can
    // hold.
    cli.require_subcommand(0, 1);
    // Options of the program itself are accepted after a sub-command too.
    cli.fallthrough();

    // CLI11 keeps references to the variables options are bound to, so this and the argument
    // structs below must stay in scope until parsing is done.
    std::string dataDir;
    cli.add_option("--data-dir", dataDir,
                   "folder of the persistent store, as the environment variable RUNNER_DATA_DIR "
                   "names it (default: the per-user data folder; simulate and screenshot keep "
                   "their coins in memory unless a folder is given either way)");

    CLI::App* demo = cli.add_subcommand(
        "demo", "Run the headless demo scene: a character walks, runs and reaches the finish.");

    app::PlayArguments play;
    // Set before parsing, so it stays when STAGE is left out, and also when there is no
    // sub-command at all, since play then runs with this same struct.
    play.stage = app::DefaultStage();
    CLI::App* playCommand = cli.add_subcommand(
        "play",
        "Play the game in a window from a stage on (tap or Return: the screen's action, R "
        "restart, Esc pause, Q quit, F1 inspector, F3 debug figures, F11 fullscreen); with no "
        "display, simulate it with the autoplay pilot instead.");
    playCommand->add_option("STAGE", play.stage, "the stage file (default: the first stage)");
    playCommand->add_option("--record", play.record,
                            "write the session's input and screen size here as a timeline that "
                            "simulate replays");
    playCommand->add_option("--timeline", play.timeline,
                            "play this input timeline into the window as well");
    playCommand->add_option("--seconds", play.seconds, "quit after this much game time")
        ->check(kFinitePositive);
    playCommand->add_flag("--keep-place", play.keepPlace,
                          "when a saved stage file reloads, keep the runner's place along the "
                          "course instead of restarting the run");
    // needs() makes --capture without --seconds a parse error, so RunPlay never gets the one
    // without the other.
    playCommand
        ->add_option("--capture", play.capture,
                     "with --seconds: write the window's last frame, the inspector and the "
                     "findings over it included, to this PNG")
        ->needs("--seconds");
    // Has no value unless --inspect is given; the option takes at most one path, so it can also
    // stand alone. The factory passed to RunPlay reads it later.
    std::optional<std::string> inspect;
    playCommand
        ->add_option("--inspect", inspect,
                     "open the inspector (F1) from the start, with the object at this path "
                     "selected if one is given")
        ->expected(0, 1);
    playCommand->add_option("--screen", play.screen,
                            "screen size WxH in pixels (default: the stage's), letterboxed into "
                            "the window");

    // Nothing here sets the struct's defaults; where a help text names one, it is written by hand
    // and must be kept in step with the struct.
    app::SimulateArguments simulate;
    CLI::App* simulateCommand = cli.add_subcommand(
        "simulate",
        "Run the game headless from a stage on, at a fixed frame time (the same screens and "
        "stage order as the window), and print a summary.");
    simulateCommand->add_option("STAGE", simulate.stage, "the stage file")->required();
    // Kept in a variable because --autoplay names it as excluded: the run's input comes from a
    // timeline or from the pilot, never both.
    auto* timeline = simulateCommand->add_option("--timeline", simulate.timeline,
                                                 "input timeline (JSON lines) to play");
    simulateCommand
        ->add_flag("--autoplay", simulate.autoplay,
                   "let the built-in player steer toward the road's centre")
        ->excludes(timeline);
    simulateCommand
        ->add_option("--seconds", simulate.seconds,
                     "game time to run (default 60; a recording ends at its last frame)")
        ->check(kFinitePositive);
    simulateCommand->add_option("--until-event", simulate.untilEvent,
                                "stop in the frame this bus event is published");
    simulateCommand->add_option("--seed", simulate.seed, "random seed (default 1)");
    simulateCommand->add_option("--dt", simulate.dt, "frame time in seconds (default 1/60)")
        ->check(CLI::Range(0.0001, 1.0 / 3.0));
    simulateCommand->add_option("--trace", simulate.trace, "write a JSON-lines trace here");
    simulateCommand->add_option(
        "--watch", simulate.watch,
        "PATH[:Component[.key]] to follow in the trace and summary: an object's "
        "placement, or a component's values (repeatable; docs/trace.md)");
    simulateCommand->add_option(
        "--screen", simulate.screen,
        "screen size WxH in pixels (default: a recording's own, else the stage's)");

    std::string lintStage;
    CLI::App* lint = cli.add_subcommand(
        "lint", "Check a stage file: errors and what the game would skip; status 1 on errors.");
    // The empty default of lintStage is not used: required() ends the parse with an error if STAGE
    // is left out.
    lint->add_option("STAGE", lintStage, "the stage file")->required();

    app::ScreenshotArguments screenshot;
    CLI::App* screenshotCommand = cli.add_subcommand(
        "screenshot", "Simulate a stage headless to a time, then draw that frame to a PNG.");
    screenshotCommand->add_option("STAGE", screenshot.stage, "the stage file")->required();
    screenshotCommand->add_option("--at", screenshot.at, "game time of the frame, in seconds")
        ->required()
        ->check(kFinitePositive);
    screenshotCommand->add_option("--out", screenshot.out, "the PNG file to write (FILE.png)")
        ->required();
    screenshotCommand->add_option("--timeline", screenshot.timeline,
                                  "input timeline (JSON lines) to play");
    screenshotCommand->add_option("--screen", screenshot.screen, "screen size WxH in pixels");
    screenshotCommand->add_flag("--paused", screenshot.paused,
                                "draw the window's pause band over the frame");

    app::PlaytestArguments playtest;
    CLI::App* playtestCommand = cli.add_subcommand(
        "playtest",
        "Play a stage many times headless with the autoplay pilot through imperfect hands, and "
        "report the clear rate, the figures at the finish and where and why runs failed.");
    playtestCommand->add_option("STAGE", playtest.stage, "the stage file")->required();
    playtestCommand->add_option("--runs", playtest.runs, "runs to play (default 100)")
        ->check(CLI::Range(1, 1000000));
    // Checks apply to given values only; without --jobs the struct's own default goes through as
    // it is.
    playtestCommand->add_option("--jobs", playtest.jobs, "worker processes (default: one per core)")
        ->check(CLI::Range(1, 1024));
    playtestCommand->add_option("--seed", playtest.seed,
                                "random seed; the same seed gives the same report (default 1)");
    playtestCommand
        ->add_option("--skill", playtest.skill,
                     "the hands' skill, 0 (a beginner) to 1 (plays as the pilot does; default "
                     "0.5)")
        ->check(CLI::Range(0.0, 1.0));
    playtestCommand
        ->add_option("--seconds", playtest.seconds,
                     "game time a run may take before it counts as out of time (default 180)")
        ->check(kFinitePositive);
    playtestCommand->add_flag("--json", playtest.json, "print the report as one JSON document");
    playtestCommand->add_option("--heatmap", playtest.heatmap,
                                "draw where runs failed over the course into this PNG file");

    app::PlotArguments plot;
    CLI::App* plotCommand = cli.add_subcommand(
        "plot",
        "Draw a trace's run over its course, seen from above: the road, pick-ups and traps, the "
        "runner's path coloured by speed and what happened where.");
    plotCommand->add_option("TRACE", plot.trace, "a trace written by simulate --trace")->required();
    plotCommand->add_option("--out", plot.out, "the PNG file to write (FILE.png)")->required();
    plotCommand->add_option("--stage", plot.stage,
                            "the stage file (default: the one the trace names, in the content "
                            "folder)");
    plotCommand->add_option("--runner", plot.runner,
                            "the watched object that is the runner (default Player)");
    // From 64 to 4096, both included; 5000 is a parse error rather than being clamped to 4096.
    plotCommand->add_option("--size", plot.size, "pixels on the longest side (default 1200)")
        ->check(CLI::Range(64, 4096));

    bool markdown = false;
    CLI::App* componentsCommand = cli.add_subcommand(
        "components",
        "Print every component type stage files may name, with its fields: kind, default, "
        "range and meaning.");
    componentsCommand->add_flag("--markdown", markdown,
                                "as Markdown, the text of docs/components.md");

    // The macro returns from Run itself on a parse error or --help, with the status CLI11 gives: 0
    // for help, non-zero for errors. Nothing below runs then, so no data folder is set for a bad
    // command line.
    CLI11_PARSE(cli, argc, argv);

    // Has to come before the commands: demo, for one, takes engine::DataFolder() as its argument
    // below.
    if (!dataDir.empty()) {
        engine::SetDataFolder(dataDir);
    }
    // A data folder named either way is one the player's coins live in.
    const char* dataDirVariable = std::getenv("RUNNER_DATA_DIR");
    // A variable that is set but empty counts as not given. With --data-dir absent,
    // RUNNER_DATA_DIR="" gives false and RUNNER_DATA_DIR=saves gives true.
    const bool dataFolderGiven =
        !dataDir.empty() || (dataDirVariable != nullptr && *dataDirVariable != '\0');
    // A sub-command converts to true if it was named on the command line. Each branch returns, so
    // a new command needs its own branch here, or naming it would start the game.
    if (*lint) {
        return app::RunLint(lintStage);
    }
    if (*componentsCommand) {
        return app::RunComponents(markdown);
    }
    if (*plotCommand) {
        return app::RunPlotCommand(plot);
    }
    if (*playtestCommand) {
        return app::RunPlaytest(playtest);
    }
    if (*screenshotCommand) {
        return app::RunScreenshot(screenshot, dataFolderGiven);
    }
    if (*simulateCommand) {
        return app::RunSimulate(simulate, dataFolderGiven);
    }
    if (*demo) {
        return app::RunDemo(engine::DataFolder());
    }
    // The play command, also without a sub-command: the game itself.
    return app::RunPlay(play, dataFolderGiven, [&inspect](engine::gl::GlWindow& window) {
        // inspect is captured by reference, which is valid as long as the factory is called before
        // RunPlay returns.
        return app::ImGuiInspector::Make(window, inspect);
    });
}

}  // namespace

// Command-line errors do not get here as exceptions, since CLI11_PARSE handles them inside Run.
// Status 2 follows either handler, which sets it apart from the status 1 that lint gives for
// errors in a stage.
int main(int argc, char** argv) {
    // Anything that escapes a command is a fault of ours; say what it was instead of aborting.
    try {
        return Run(argc, argv);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "runner: internal error: %s\n", error.what());
    } catch (...) {
        std::fprintf(stderr, "runner: internal error\n");
    }
    return 2;
}
