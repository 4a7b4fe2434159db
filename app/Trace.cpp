/*
 * Writes a run as a stream of JSON objects, one to a line, each opened by Stamp with the frame and
 * the time. TraceWriter turns its arguments into such lines: sampled objects and watched values
 * from WriteFrame, single happenings from the other methods. TraceGameEvents feeds it by
 * subscribing to encounter, power and coin events for as long as it lives. Its listeners refer to
 * the writer, and the writer to the stream, so the stream must outlive the writer and the writer
 * the subscriptions.
 */
#include "app/Trace.h"

#include "app/ObjectPath.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "game/core/CharacterPowerManager.h"
#include "game/core/CoinManager.h"
#include "game/course/StageItem.h"
#include "game/runner/RunCharacterController.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <string>

namespace app {
namespace {

using Json = nlohmann::ordered_json;

Json Vector(const engine::Vec3& v) {
    return Json::array({v.x, v.y, v.z});
}

// The ordered JSON type keeps keys as inserted, so "frame" and "t" lead the line and callers add
// their own keys after them.
Json Stamp() {
    Json line;
    line["frame"] = engine::Time::frameCount();
    line["t"] = engine::Time::timeAsDouble();
    return line;
}

void WriteLine(std::ostream& out, const Json& line) {
    // An indent of -1 keeps the object on one line, which the format depends on. The replace
    // handler puts a substitute character for invalid UTF-8, where the default would throw and
    // lose the line.
    out << line.dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
}

// The shortest decimal that reads back as the same float: 4.99, not 4.989999771118164.
Json Number(float value) {
    // The JSON type stores floating-point numbers as doubles, and widening the float directly
    // would expose its rounding error; going through text gives the double nearest to the short
    // decimal. Infinity and NaN pass through as well and are dumped as null.
    return std::stod(fmt::format("{}", value));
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
    // Reached only by a value outside the enumerators.
    return "info";
}

// {"path":..., "watch":"Light.intensity", "value":...}, or "missing" or "gone" in place of the
// value; nothing once the watch has ended.
void AddTargetEntry(const Watch& watch, WatchLifetime& lifetime, Json& objects) {
    const std::optional<WatchValue> reading = watch.Read();
    // Told of the reading on every frame, empty or not, because the lifetime carries its state
    // from one frame to the next and decides from it what to report.
    const WatchLifetime::Report report = lifetime.Next(reading);
    if (report == WatchLifetime::Report::Ended) {
        return;
    }
    Json entry;
    entry["path"] = watch.path().text();
    entry["watch"] = watch.target();
    if (report == WatchLifetime::Report::Value) {
        // The reading is dereferenced only under a Value report; the other reports write a flag
        // instead.
        entry["value"] = ToJson(*reading);
    } else {
        entry[report == WatchLifetime::Report::Gone ? "gone" : "missing"] = true;
    }
    objects.push_back(std::move(entry));
}

}  // namespace

TraceWriter::TraceWriter(std::ostream& out, std::vector<Watch> watches) : out_(out) {
    for (Watch& watch : watches) {
        // Each watch gets a fresh lifetime of its own, so one that ends does not silence the
        // others.
        watched_.push_back({std::move(watch), {}});
    }
}

TraceWriter::~TraceWriter() {
    // Lines end in '\n', which does not flush, so the last ones may still be in the stream's
    // buffer here.
    out_.flush();
}

void TraceWriter::WriteFrame() {
    Json line = Stamp();
    Json objects = Json::array();
    for (Watched& watched : watched_) {
        // Watches on a value take their own route and may add nothing; watches on a whole object
        // add an entry on each frame. The line is written even when the array stays empty.
        if (!watched.watch.watchesObject()) {
            AddTargetEntry(watched.watch, watched.lifetime, objects);
            continue;
        }
        Json entry;
        entry["path"] = watched.watch.spec();
        // Looked up again on each frame, so no pointer is held across frames, and an object that
        // is absent now can still appear in a later line.
        engine::GameObject* object = watched.watch.path().Find();
        if (!object) {
            entry["missing"] = true;
            objects.push_back(std::move(entry));
            continue;
        }
        entry["position"] = Vector(object->transform()->position());
        entry["euler"] = Vector(object->transform()->eulerAngles());
        entry["active"] = object->activeInHierarchy();
        // Only objects with this component have "state" and "speed"; a reader must expect entries
        // without them.
        if (auto* character = object->GetComponent<game::RunCharacterAnimationController>()) {
            entry["state"] = game::ToString(character->CurrentState());
            entry["speed"] = character->speed;
        }
        objects.push_back(std::move(entry));
    }
    line["objects"] = std::move(objects);
    WriteLine(out_, line);
}

void TraceWriter::WriteBusEvent(std::string_view name, std::string_view payloadKind) {
    Json line = Stamp();
    line["event"] = name;
    line["payload"] = payloadKind;
    WriteLine(out_, line);
}

void TraceWriter::WriteScreen(std::string_view stage, std::string_view screen) {
    Json line = Stamp();
    line["stage"] = stage;
    line["screen"] = screen;
    out_ << line.dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
}

void TraceWriter::WriteLog(engine::LogLevel level, std::string_view text) {
    Json line = Stamp();
    line["log"] = text;
    line["level"] = LevelName(level);
    WriteLine(out_, line);
}

// The kind decides the line's leading key: "pickUp", "speedUp" or "speedUpEnded". The runner's
// path and speed follow for any kind, if there is a runner.
void TraceWriter::WriteEncounter(const game::RunnerEncounter& encounter) {
    using Kind = game::RunnerEncounter::Kind;
    Json line = Stamp();
    switch (encounter.kind) {
        case Kind::Collected:
            // Without an item the key is still written, with an empty path, so the line can be
            // recognised as a pick-up; its type and points are then left out.
            line["pickUp"] = encounter.item ? PathOf(*encounter.item->gameObject()) : "";
            if (encounter.item) {
                line["itemType"] = game::ToString(encounter.item->itemType);
                line["point"] = Number(encounter.item->point);
            }
            break;
        case Kind::SpeedUpStarted:
            line["speedUp"] = Number(encounter.multiplier);
            line["duration"] = Number(encounter.duration);
            break;
        case Kind::SpeedUpEnded:
            line["speedUpEnded"] = Number(encounter.multiplier);
            break;
    }
    if (encounter.runner) {
        line["runner"] = PathOf(*encounter.runner->gameObject());
        line["speed"] = Number(encounter.runner->speed);
    }
    WriteLine(out_, line);
}

void TraceWriter::WritePowerChange(float current, float previous) {
    Json line = Stamp();
    line["power"] = Number(current);
    line["previous"] = Number(previous);
    WriteLine(out_, line);
}

void TraceWriter::WriteCoinChange(int current, int previous) {
    Json line = Stamp();
    line["coins"] = current;
    line["previous"] = previous;
    WriteLine(out_, line);
}

// Holds the listeners as well as the managers, since the destructor must hand RemoveListener the
// same ones that were added.
struct TraceGameEvents::Subscriptions {
    engine::Ref<game::CharacterPowerManager> power;
    engine::Ref<game::CoinManager> coins;
    engine::Listener<const game::RunnerEncounter&> onEncounter;
    engine::Listener<float, float> onPower;
    engine::Listener<int, int> onCoins;
};

TraceGameEvents::TraceGameEvents(TraceWriter& writer)
    : subscriptions_(std::make_unique<Subscriptions>()) {
    Subscriptions& s = *subscriptions_;
    s.power = game::CharacterPowerManager::Instance();
    s.coins = game::CoinManager::Instance();
    // The lambdas capture the writer by reference, so it must stay alive until the destructor has
    // removed them.
    s.onEncounter = engine::Listener<const game::RunnerEncounter&>::FromFunction(
        [&writer](const game::RunnerEncounter& encounter) { writer.WriteEncounter(encounter); });
    s.onPower = engine::Listener<float, float>::FromFunction(
        [&writer](float current, float previous) { writer.WritePowerChange(current, previous); });
    s.onCoins = engine::Listener<int, int>::FromFunction(
        [&writer](int current, int previous) { writer.WriteCoinChange(current, previous); });
    game::RunCharacterController::OnAnyEncounter().AddListener(s.onEncounter);
    s.power->OnPowerChanged().AddListener(s.onPower);
    s.coins->OnCoinChanged().AddListener(s.onCoins);
}

TraceGameEvents::~TraceGameEvents() {
    Subscriptions& s = *subscriptions_;
    game::RunCharacterController::OnAnyEncounter().RemoveListener(s.onEncounter);
    // A manager may have gone since the constructor ran, so each reference is tested before use.
    // The encounter event above is reached through the class and needs no such test.
    if (s.power) {
        s.power->OnPowerChanged().RemoveListener(s.onPower);
    }
    if (s.coins) {
        s.coins->OnCoinChanged().RemoveListener(s.onCoins);
    }
}

}  // namespace app
