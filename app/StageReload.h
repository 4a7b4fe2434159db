#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace app {

class GameSession;

// The files a stage is made of: the stage file and, through its "include" lists, the templates
// it reads from the content folder. A file that cannot be read or named is still listed when it
// can be resolved, so that fixing it is seen.
std::vector<std::filesystem::path> StageFiles(const std::filesystem::path& stage);

// Hot reload of the stage a session shows, for designers at the window: Poll, called between
// frames, looks at the stage's files; when one was saved, the stage is checked as the loader
// would (the linter's errors) and, if it loads, built anew (restarting its run, or with
// `keepPlace` putting the new runner as far along the course as the old one was); if it does
// not, the last good stage keeps running and the findings are kept for the screen until a save
// loads. A change of stage (the next one in the list) is watched from then on without a reload.
// The stage file's text is kept from each good build (a few kilobytes), so that a save that
// passes the check and still fails to build (a file changed again in between, a builder's own
// failure) brings the last good stage back rather than an empty scene.
class StageReload {
public:
    enum class Outcome { Unchanged, Reloaded, Refused, Failed };

    explicit StageReload(bool keepPlace) : keepPlace_(keepPlace) {}

    // Refused: the check found errors, and the stage shown runs on. Failed: the checked stage
    // could not be built; the last good stage file's text is built again in its place (its run
    // starts anew), and should even that fail, the scene stays empty until a save loads.
    // errors() says why in both cases.
    Outcome Poll(GameSession& session);
    // The findings of the last refused or failed reload; empty once a reload succeeds.
    const std::string& errors() const { return errors_; }
    // Adds the findings to the overlay in a panel under the HUD's top row, each naming the file,
    // object, component and field it concerns, wrapped to the screen's width; nothing without any.
    void Draw() const;

private:
    using Stamp = std::pair<std::filesystem::file_time_type, std::uintmax_t>;
    std::map<std::filesystem::path, Stamp> Stamps() const;
    // Builds the kept text of the last good stage file; false with the reason.
    bool RestoreLastGood(GameSession& session, std::string& error) const;

    bool keepPlace_;
    std::filesystem::path stage_;
    std::vector<std::filesystem::path> files_;
    std::map<std::filesystem::path, Stamp> stamps_;
    std::string errors_;
    std::string goodText_;
    // The same findings as the screen shows them: without JSON paths and folders.
    std::vector<std::string> shown_;
};

}  // namespace app
