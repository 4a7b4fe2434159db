#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace app {

// The order in which the game plays its stages, read from a stage list file (JSON, comments
// allowed; see docs/play.md):
//   {"stages": [{"file": "first-run.stage.json"}, {"file": "sample.stage.json", "clearDelay": 2}]}
// Files are relative to the list's folder. The game opens on the first stage; a cleared stage
// leads to the next, the last back to the first, and a stage outside the list to the first.
class StageList {
public:
    struct Stage {
        std::filesystem::path file;
        // Seconds between the finish and the stage-clear screen, so a finale can play out.
        float clearDelay = 1.0f;
    };

    // The list the game ships: stages/stages.json in the content folder.
    static std::filesystem::path DefaultFile();

    // The list, or none with the reason (the file and what is wrong with it) in `error`. Every
    // listed file must exist; a list needs at least one stage.
    static std::optional<StageList> Load(const std::filesystem::path& file, std::string& error);
    // A list of the one stage, for a stage played on its own.
    static StageList Single(std::filesystem::path stage);

    StageList() = default;
    explicit StageList(std::vector<Stage> stages) : stages_(std::move(stages)) {}

    const std::vector<Stage>& stages() const { return stages_; }
    // The position of the stage in the list (the same file, however it is spelt), or -1.
    int IndexOf(const std::filesystem::path& stage) const;
    // The stage a clear of `index` leads to (-1 for a stage outside the list).
    int Next(int index) const;

private:
    std::vector<Stage> stages_;
};

}  // namespace app
