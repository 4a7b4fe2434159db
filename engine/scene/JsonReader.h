#pragma once

#include "engine/math/Math.h"
#include "engine/scene/Diagnostic.h"

#include <nlohmann/json.hpp>

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// "#RRGGBBAA" as a colour's channels in 0..1; none for any other text.
std::optional<Vec4> ParseHexColor(std::string_view text);

// Stage files keep their key order, so that findings come out in file order.
using Json = nlohmann::ordered_json;

// Where a reader's findings belong: the file and the object, component and field being read.
struct DiagnosticScope {
    std::string file;
    std::string objectPath;
    std::string component;
    std::string field;
};

// Reads one JSON value that sits at a known JSON path (RFC 6901) and reports problems against it.
// The typed reads never throw: a missing key gives nothing, a wrong kind gives nothing plus an
// error, so a reader can go on and report every problem of a file.
class JsonReader {
public:
    JsonReader(const Json& value, std::string path, DiagnosticScope scope,
               std::vector<Diagnostic>& out)
        : value_(&value), path_(std::move(path)), scope_(std::move(scope)), out_(&out) {}

    const Json& value() const { return *value_; }
    const std::string& path() const { return path_; }
    const DiagnosticScope& scope() const { return scope_; }
    DiagnosticScope& scope() { return scope_; }

    bool Has(std::string_view key) const;
    // The member `key` (which must exist) or element `index`.
    JsonReader Child(std::string_view key) const;
    JsonReader Element(std::size_t index) const;

    // Checks that the value is an object and reports each key outside `known`.
    bool ExpectObject(std::initializer_list<std::string_view> known);
    bool ExpectArray();

    std::optional<bool> Bool(std::string_view key);
    std::optional<int> Int(std::string_view key);
    std::optional<float> Float(std::string_view key);
    std::optional<std::string> String(std::string_view key);
    std::optional<Vec3> Vector3(std::string_view key);

    // The same reads on this value itself.
    std::optional<bool> AsBool();
    std::optional<int> AsInt();
    std::optional<float> AsFloat();
    std::optional<std::string> AsString();
    // `size` numbers in an array.
    std::optional<std::vector<float>> AsNumbers(std::size_t size);

    void Error(std::string message) const { Report(Severity::Error, std::move(message)); }
    void Warning(std::string message) const { Report(Severity::Warning, std::move(message)); }

    // "a string", "an array", ... for messages.
    static const char* Describe(const Json& value);

private:
    void Report(Severity severity, std::string message) const;
    std::optional<JsonReader> Member(std::string_view key) const;

    const Json* value_;
    std::string path_;
    DiagnosticScope scope_;
    std::vector<Diagnostic>* out_;
};

}  // namespace engine
