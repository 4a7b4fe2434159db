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
#include <optional>
#include <set>
#include <system_error>

namespace app {
namespace {

void Collect(const std::filesystem::path& file, std::set<std::filesystem::path>& seen,
             std::vector<std::filesystem::path>& files) {
    if (!seen.insert(file.lexically_normal()).second) {
        return;
    }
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
        stamps[file] = error ? Stamp{} : Stamp{time, size};
    }
    return stamps;
}

StageReload::Outcome StageReload::Poll(GameSession& session) {
    if (session.stage() != stage_) {
        stage_ = session.stage();
        files_ = StageFiles(stage_);
        stamps_ = Stamps();
        errors_.clear();
        return Outcome::Unchanged;
    }
    auto stamps = Stamps();
    if (stamps == stamps_) {
        return Outcome::Unchanged;
    }
    stamps_ = std::move(stamps);
    game::RegisterGameComponents();
    const engine::LintReport report = engine::LintStage(stage_);
    if (report.HasErrors()) {
        errors_ = ErrorLines(report);
        return Outcome::Refused;
    }
    errors_.clear();
    // Where the runner is, measured along the new course once it is built.
    std::optional<engine::Vec3> place;
    if (auto* runner = engine::FindObjectOfType<game::RunCharacterController>();
        keepPlace_ && runner) {
        place = runner->transform()->position();
    }
    std::string error;
    if (!session.Rebuild(error)) {
        errors_ = error;
        return Outcome::Failed;
    }
    // The includes may have changed too.
    files_ = StageFiles(stage_);
    stamps_ = Stamps();
    if (place) {
        const CourseProgress course = CourseProgress::OfActiveScene();
        if (const std::optional<float> progress = course.ProgressAt(*place)) {
            course.PlaceRunnerAt(*progress);
        }
    }
    return Outcome::Reloaded;
}

void StageReload::Draw() const {
    if (errors_.empty()) {
        return;
    }
    const hud::Metrics m = hud::Current();
    const float line = m.line * 0.45f;
    const std::string text =
        "The saved stage does not load; the last good one plays on:\n" + errors_;
    const auto lines = static_cast<float>(std::count(text.begin(), text.end(), '\n') + 1);
    engine::Overlay::DrawRect(
        {0.0f, m.height - lines * line - m.margin, m.width, lines * line + m.margin}, hud::kPanel);
    hud::Label({m.margin * 0.5f, m.height - m.margin * 0.5f}, line, text, hud::kFail);
}

}  // namespace app
