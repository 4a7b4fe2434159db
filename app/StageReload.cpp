/*
 * Watches the files of the session's stage and rebuilds the stage when one of them changes. Poll
 * drives it all: it compares file stamps with the last ones seen, lints the stage, asks the
 * session to rebuild it, and falls back on the kept text of the last good build if that fails.
 * Findings are stored twice, in full in errors_ and shortened in shown_, and Draw only reads the
 * latter. The kept text is replaced only after a successful rebuild or a change of stage, so a bad
 * save cannot overwrite it.
 */
#include "app/StageReload.h"

#include "app/CourseProgress.h"
#include "app/GameSession.h"
#include "app/HudStyle.h"
#include "engine/core/FileRead.h"
#include "engine/core/GameObject.h"
#include "engine/json/JsonText.h"
#include "engine/render/Overlay.h"
#include "engine/scene/StageLinter.h"
#include "engine/store/ContentFolder.h"
#include "game/GameComponents.h"
#include "game/runner/RunCharacterController.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <set>
#include <system_error>

namespace app {
namespace {

// More would cover the game; the terminal gets them all.
constexpr std::size_t kShownFindings = 4;
constexpr engine::Color kFinding{1.0f, 0.62f, 0.55f, 1.0f};
constexpr engine::Color kBackdrop{0.08f, 0.02f, 0.02f, 0.82f};

// Walks the includes depth first, listing a file before its own includes. The set holds normalized
// paths, so files that include each other end the recursion and a template reached by two routes
// is listed once.
void Collect(const std::filesystem::path& file, std::set<std::filesystem::path>& seen,
             std::vector<std::filesystem::path>& files) {
    if (!seen.insert(file.lexically_normal()).second) {
        return;
    }
    // Listed before it is read, so that a file with broken JSON is still watched and its repair
    // noticed.
    files.push_back(file);
    std::string error;
    const std::optional<std::string> text = engine::ReadWholeFile(file, error);
    engine::JsonTextError parseError;
    const auto json =
        text ? engine::ParseJsonText<nlohmann::json>(*text, parseError) : std::nullopt;
    if (!json || !json->is_object() || !json->contains("include") ||
        !(*json)["include"].is_array()) {
        return;
    }
    for (const nlohmann::json& entry : (*json)["include"]) {
        if (!entry.is_string()) {
            continue;
        }
        // A name that cannot be resolved has no path to watch and is skipped; the reason in
        // `error` is dropped, since this walk only gathers files.
        if (auto included = engine::ContentPath(entry.get<std::string>(), error)) {
            Collect(*included, seen, files);
        }
    }
}

// The lines of a lint report that are errors.
std::string ErrorLines(const engine::LintReport& report) {
    std::string lines;
    for (const engine::Diagnostic& diagnostic : report.diagnostics) {
        if (diagnostic.severity == engine::Severity::Error) {
            lines += diagnostic.Format() + "\n";
        }
    }
    return lines;
}

// A finding told in the words a designer looks for on a small screen.
std::string ScreenLine(const engine::Diagnostic& diagnostic) {
    std::string out = std::filesystem::path(diagnostic.file).filename().string();
    // With a line number and two names known, the result reads like "a.stage.json:12: object
    // 'Road', field 'width', message"; the parts that are empty, and a line of 0, are left out.
    if (diagnostic.line > 0) {
        out += ":" + std::to_string(diagnostic.line);
    }
    out += ": ";
    const std::pair<const char*, const std::string*> parts[] = {
        {"object", &diagnostic.objectPath},
        {"component", &diagnostic.component},
        {"field", &diagnostic.field}};
    for (const auto& [what, name] : parts) {
        if (!name->empty()) {
            out += std::string(what) + " '" + *name + "', ";
        }
    }
    return out + diagnostic.message;
}

// Filters by the same severity as ErrorLines, so the screen and errors() tell of the same
// findings.
std::vector<std::string> ScreenLines(const engine::LintReport& report) {
    std::vector<std::string> lines;
    for (const engine::Diagnostic& diagnostic : report.diagnostics) {
        if (diagnostic.severity == engine::Severity::Error) {
            lines.push_back(ScreenLine(diagnostic));
        }
    }
    return lines;
}

// Greedy word wrap at `width`; a word longer than a line stands alone on it.
std::vector<std::string> Wrap(const std::string& text, float lineHeight, float width) {
    // Starts with one empty line so that back() is valid from the first word on; an empty text
    // therefore gives one empty row.
    std::vector<std::string> lines(1);
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(' ', start);
        end = end == std::string::npos ? text.size() : end;
        const std::string word = text.substr(start, end - start);
        const std::string joined = lines.back().empty() ? word : lines.back() + " " + word;
        // The first word of a line is taken without measuring it, so an overlong word does not
        // leave an empty row before it.
        if (lines.back().empty() || hud::TextWidth(joined, lineHeight) <= width) {
            lines.back() = joined;
        } else {
            lines.push_back(word);
        }
        // Steps over the space; after the last word `end` is the text's size, so this passes it
        // and ends the loop.
        start = end + 1;
    }
    return lines;
}

}  // namespace

std::vector<std::filesystem::path> StageFiles(const std::filesystem::path& stage) {
    std::set<std::filesystem::path> seen;
    std::vector<std::filesystem::path> files;
    Collect(stage, seen, files);
    return files;
}

std::map<std::filesystem::path, StageReload::Stamp> StageReload::Stamps() const {
    std::map<std::filesystem::path, Stamp> stamps;
    for (const std::filesystem::path& file : files_) {
        std::error_code error;
        const auto time = std::filesystem::last_write_time(file, error);
        const auto size = std::filesystem::file_size(file, error);
        // A file that cannot be examined gets an empty stamp instead of being left out, so its
        // removal and its return both count as changes. The size stands beside the time to catch a
        // save of another length that lands on the same time stamp.
        stamps[file] = error ? Stamp{} : Stamp{time, size};
    }
    return stamps;
}

StageReload::Outcome StageReload::Poll(GameSession& session) {
    std::string readError;
    // A new stage only sets the baseline: its files, stamps and text are taken as they are now,
    // and findings about the previous stage are dropped. The first Poll normally comes this way
    // too, as stage_ starts empty.
    if (session.stage() != stage_) {
        stage_ = session.stage();
        files_ = StageFiles(stage_);
        stamps_ = Stamps();
        errors_.clear();
        shown_.clear();
        goodText_ = engine::ReadWholeFile(stage_, readError).value_or("");
        return Outcome::Unchanged;
    }
    auto stamps = Stamps();
    if (stamps == stamps_) {
        return Outcome::Unchanged;
    }
    // Stored before the check, so a refused save is linted once and not on each frame; the next
    // attempt waits for another change.
    stamps_ = std::move(stamps);
    // Read before the check and the build, but kept as the good text only once the build has
    // succeeded.
    const std::optional<std::string> text = engine::ReadWholeFile(stage_, readError);
    game::RegisterGameComponents();
    const engine::LintReport report = engine::LintStage(stage_);
    if (report.HasErrors()) {
        errors_ = ErrorLines(report);
        shown_ = ScreenLines(report);
        return Outcome::Refused;
    }
    errors_.clear();
    shown_.clear();
    // Where the runner is, measured along the new course once it is built.
    std::optional<engine::Vec3> place;
    // The position is copied out before the rebuild, because the runner it is read from belongs to
    // the scene being replaced.
    if (auto* runner = engine::FindObjectOfType<game::RunCharacterController>();
        keepPlace_ && runner) {
        place = runner->transform()->position();
    }
    std::string error;
    if (!session.Rebuild(error)) {
        errors_ = error + "\n";
        shown_ = {error};
        // `error` is reused for the second reason, so the first is already stored above. The
        // outcome is Failed even when the old stage comes back, and the findings stay up to
        // explain it.
        if (!RestoreLastGood(session, error)) {
            errors_ += error + "\n";
            shown_.push_back(error);
        }
        return Outcome::Failed;
    }
    // If the read failed, the earlier good text stays.
    goodText_ = text.value_or(goodText_);
    // The includes may have changed too.
    files_ = StageFiles(stage_);
    stamps_ = Stamps();
    if (place) {
        const CourseProgress course = CourseProgress::OfActiveScene();
        // Without a progress for the old position, the new runner stays where the build put it.
        if (const std::optional<float> progress = course.ProgressAt(*place)) {
            course.PlaceRunnerAt(*progress);
        }
    }
    return Outcome::Reloaded;
}

bool StageReload::RestoreLastGood(GameSession& session, std::string& error) const {
    // Under the stage's own file name, which the findings and the scene are named after; its
    // includes are found in the content folder wherever it lies.
    // A folder of our own (mkdtemp), so that no one else's file or link stands in its place.
    std::error_code made;
    // Not const, since mkdtemp writes the folder's real name over the X's in place; `folder` is
    // therefore made from it afterwards.
    std::string pattern =
        (std::filesystem::temp_directory_path(made) / "runner-last-good-XXXXXX").string();
    if (made || !::mkdtemp(pattern.data())) {
        error = "cannot keep the last good stage in a temporary folder";
        return false;
    }
    const std::filesystem::path folder = pattern;
    const std::filesystem::path copy = folder / stage_.filename();
    bool built = false;
    // A stream that failed to open also fails the write, so this one test covers both.
    if (std::ofstream out(copy, std::ios::binary | std::ios::trunc);
        out.write(goodText_.data(), static_cast<std::streamsize>(goodText_.size()))) {
        // Closed before the build so that the buffered text is in the file when the session reads
        // it.
        out.close();
        built = session.RebuildFrom(copy, error);
    } else {
        error = "cannot keep the last good stage in " + folder.string();
    }
    // Runs whether or not the build worked. Its own failure is ignored, so it cannot hide the
    // result.
    std::filesystem::remove_all(folder, made);
    return built;
}

void StageReload::Draw() const {
    if (shown_.empty()) {
        return;
    }
    const hud::Metrics m = hud::Current();
    const float line = m.line * 0.5f;
    const float textWidth = m.width - 2.0f * m.margin;
    // The rows are gathered before anything is drawn, because the panel's height depends on how
    // many the wrapping makes.
    std::vector<std::pair<std::string, engine::Color>> rows;
    for (const std::string& title :
         Wrap("The saved stage does not load; the last good one plays on.", line, textWidth)) {
        rows.emplace_back(title, hud::kText);
    }
    std::size_t findings = 0;
    for (const std::string& finding : shown_) {
        // The limit counts findings, not wrapped rows: six findings show four and "... and 2
        // more", while exactly four show no such row.
        if (findings == kShownFindings) {
            rows.emplace_back("... and " + std::to_string(shown_.size() - findings) + " more",
                              hud::kText);
            break;
        }
        ++findings;
        for (std::string& wrapped : Wrap(finding, line, textWidth)) {
            rows.emplace_back(std::move(wrapped), kFinding);
        }
    }
    // Under the HUD's top rows (coins, progress, power), which stay readable.
    const float top = m.height - 4.0f * m.line;
    const float gap = line * 0.3f;
    // With a line of 10 the gap is 3, so three rows take 39 plus the margin. Half the margin lies
    // above the first row.
    const float height = static_cast<float>(rows.size()) * (line + gap) + m.margin;
    engine::Overlay::DrawRect({0.0f, top - height, m.width, height}, kBackdrop);
    float y = top - m.margin * 0.5f;
    for (const auto& [text, color] : rows) {
        hud::Label({m.margin, y}, line, text, color);
        y -= line + gap;
    }
}

}  // namespace app
