#include "app/Trace.h"

#include "engine/core/GameObject.h"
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

// {"path":..., "watch":"Light.intensity", "value":...}, or "missing" or "gone" in place of the
// value; nothing once the watch has ended.
void AddTargetEntry(const Watch& watch, WatchLifetime& lifetime, Json& objects) {
    const std::optional<WatchValue> reading = watch.Read();
    const WatchLifetime::Report report = lifetime.Next(reading);
    if (report == WatchLifetime::Report::Ended) {
        return;
    }
    Json entry;
    entry["path"] = watch.path().text();
    entry["watch"] = watch.target();
    if (report == WatchLifetime::Report::Value) {
        entry["value"] = ToJson(*reading);
    } else {
        entry[report == WatchLifetime::Report::Gone ? "gone" : "missing"] = true;
    }
    objects.push_back(std::move(entry));
}

}  // namespace

TraceWriter::TraceWriter(std::ostream& out, std::vector<Watch> watches) : out_(out) {
    for (Watch& watch : watches) {
        watched_.push_back({std::move(watch), {}});
    }
}

TraceWriter::~TraceWriter() {
    out_.flush();
}

void TraceWriter::WriteFrame() {
    Json line = Stamp();
    Json objects = Json::array();
    for (Watched& watched : watched_) {
        if (!watched.watch.watchesObject()) {
            AddTargetEntry(watched.watch, watched.lifetime, objects);
            continue;
        }
        Json entry;
        entry["path"] = watched.watch.spec();
        engine::GameObject* object = watched.watch.path().Find();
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
