/*
 * Reads the stage list file into an ordered list and answers where a stage stands in it and which
 * one follows. Load checks the shape of the JSON first, then the entries in order, and gives up at
 * the first fault, so a caller gets a complete list or none with a reason that starts with the
 * list's path. IndexOf and Next fit together: the -1 for a stage outside the list is a valid
 * argument to Next, which turns it into the first stage.
 */
#include "app/StageList.h"

#include "engine/store/ContentFolder.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>
#include <system_error>

namespace app {
namespace {

// Resolves links and ".." so that two spellings of one file compare equal. With the error code a
// failure gives an empty path instead of an exception, and the path is then tidied by its text
// alone.
std::filesystem::path Normal(const std::filesystem::path& path) {
    std::error_code ignored;
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(path, ignored);
    return canonical.empty() ? path.lexically_normal() : canonical;
}

}  // namespace

std::filesystem::path StageList::DefaultFile() {
    return engine::ContentFolder() / "stages" / "stages.json";
}

std::optional<StageList> StageList::Load(const std::filesystem::path& file, std::string& error) {
    const std::string where = file.string() + ": ";
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = where + "cannot read the stage list";
        return std::nullopt;
    }
    std::stringstream text;
    text << in.rdbuf();
    const nlohmann::json json =
        nlohmann::json::parse(text.str(), nullptr, /*allow_exceptions=*/false,
                              /*ignore_comments=*/true);
    if (json.is_discarded()) {
        error = where + "malformed JSON";
        return std::nullopt;
    }
    const auto stages = json.is_object() ? json.find("stages") : json.end();
    // Any second top-level key is refused too, so a misspelt or extra setting is reported rather
    // than ignored.
    if (!json.is_object() || json.size() != 1 || stages == json.end() || !stages->is_array() ||
        stages->empty()) {
        error = where + "expected {\"stages\": [...]} with at least one stage";
        return std::nullopt;
    }
    StageList list;
    for (std::size_t i = 0; i < stages->size(); ++i) {
        const nlohmann::json& entry = (*stages)[i];
        const std::string at = where + "stage " + std::to_string(i + 1) + ": ";
        const auto name = entry.is_object() ? entry.find("file") : entry.end();
        if (!entry.is_object() || name == entry.end() || !name->is_string()) {
            error = at + "expected {\"file\": \"NAME.stage.json\"}";
            return std::nullopt;
        }
        Stage stage;
        // An absolute name replaces the list's folder here, as the path operator does; a relative
        // one is appended to it.
        stage.file = file.parent_path() / name->get<std::string>();
        for (const auto& [key, value] : entry.items()) {
            // A negative or non-numeric "clearDelay" fails this test and falls to the branch
            // below, which reports it like an unknown key.
            if (key == "clearDelay" && value.is_number() && value.get<double>() >= 0.0) {
                stage.clearDelay = value.get<float>();
            } else if (key != "file") {
                error = at;
                error += "unknown key or bad value '" + key + "'";
                error += " (a stage has \"file\" and an optional \"clearDelay\" in seconds, >= 0)";
                return std::nullopt;
            }
        }
        if (!std::filesystem::is_regular_file(stage.file)) {
            error = at + "no stage file " + stage.file.string();
            return std::nullopt;
        }
        list.stages_.push_back(std::move(stage));
    }
    return list;
}

StageList StageList::Single(std::filesystem::path stage) {
    return StageList({{std::move(stage), 1.0f}});
}

int StageList::IndexOf(const std::filesystem::path& stage) const {
    const std::filesystem::path wanted = Normal(stage);
    for (std::size_t i = 0; i < stages_.size(); ++i) {
        if (Normal(stages_[i].file) == wanted) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int StageList::Next(int index) const {
    // Also keeps the modulo below from dividing by zero; for an empty list the 0 is no valid
    // position.
    if (index < 0 || stages_.empty()) {
        return 0;
    }
    // With three stages, 0 leads to 1 and 2 leads to (2 + 1) % 3 = 0.
    return (index + 1) % static_cast<int>(stages_.size());
}

}  // namespace app
