#include "app/Trace.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "game/runner/RunCharacterAnimationController.h"

#include <nlohmann/json.hpp>

namespace app {
namespace {

using Json = nlohmann::ordered_json;

Json Vector(const engine::Vec3& v) {
    return Json::array({v.x, v.y, v.z});
}

Json Stamp() {
    Json line;
    line["frame"] = engine::Time::frameCount();
    line["t"] = engine::Time::timeAsDouble();
    return line;
}

const char* LevelName(engine::LogLevel level) {
    switch (level) {
        case engine::LogLevel::Info:
            return "info";
        case engine::LogLevel::Warning:
            return "warning";
        case engine::LogLevel::Error:
            return "error";
    }
    return "info";
}

}  // namespace

engine::GameObject* FindByPath(std::string_view path) {
    engine::Runtime* runtime = engine::Runtime::TryCurrent();
    if (!runtime || path.empty()) {
        return nullptr;
    }
    const std::size_t slash = path.find('/');
    const std::string_view rootName = path.substr(0, slash);
    for (engine::Transform* root : runtime->ActiveScene().roots()) {
        if (root->gameObject()->name() != rootName) {
            continue;
        }
        if (slash == std::string_view::npos) {
            return root->gameObject();
        }
        if (engine::Transform* found = root->Find(path.substr(slash + 1))) {
            return found->gameObject();
        }
    }
    return nullptr;
}

TraceWriter::TraceWriter(std::ostream& out, std::vector<std::string> watchPaths)
    : out_(out), watchPaths_(std::move(watchPaths)) {}

TraceWriter::~TraceWriter() {
    out_.flush();
}

void TraceWriter::WriteFrame() {
    Json line = Stamp();
    Json objects = Json::array();
    for (const std::string& path : watchPaths_) {
        Json entry;
        entry["path"] = path;
        engine::GameObject* object = FindByPath(path);
        if (!object) {
            entry["missing"] = true;
            objects.push_back(std::move(entry));
            continue;
        }
        entry["position"] = Vector(object->transform()->position());
        entry["euler"] = Vector(object->transform()->eulerAngles());
        entry["active"] = object->activeInHierarchy();
        if (auto* character = object->GetComponent<game::RunCharacterAnimationController>()) {
            entry["state"] = game::ToString(character->CurrentState());
            entry["speed"] = character->speed;
        }
        objects.push_back(std::move(entry));
    }
    line["objects"] = std::move(objects);
    out_ << line.dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
}

void TraceWriter::WriteBusEvent(std::string_view name, std::string_view payloadKind) {
    Json line = Stamp();
    line["event"] = name;
    line["payload"] = payloadKind;
    out_ << line.dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
}

void TraceWriter::WriteLog(engine::LogLevel level, std::string_view text) {
    Json line = Stamp();
    line["log"] = text;
    line["level"] = LevelName(level);
    out_ << line.dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
}

}  // namespace app
