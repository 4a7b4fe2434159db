/*
 * Reads typed values out of parsed JSON and records findings with their path and scope. Child and
 * Element make readers for nested values, extending the path and sharing one list of findings. The
 * As... reads check the reader's own value, and the keyed reads find a member first and hand it to
 * them. Errors are added to the list rather than thrown, so one pass can gather many of them.
 */
#include "engine/scene/JsonReader.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <limits>

namespace engine {
namespace {

// In a JSON pointer "/" separates tokens and "~" starts an escape, so both must be replaced inside
// a key: "a/b~c" becomes "a~1b~0c".
std::string EscapePointerToken(std::string_view token) {
    std::string out;
    for (char c : token) {
        if (c == '~') {
            out += "~0";
        } else if (c == '/') {
            out += "~1";
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

// Takes exactly nine characters. "#FF0080FF" is read as the pairs FF, 00, 80 and FF, giving 1, 0,
// 128/255 (about 0.502) and 1.
std::optional<Vec4> ParseHexColor(std::string_view text) {
    if (text.size() != 9 || text[0] != '#') {
        return std::nullopt;
    }
    Vec4 out;
    for (int i = 0; i < 4; ++i) {
        unsigned value = 0;
        const char* first = text.data() + 1 + 2 * i;
        auto [end, error] = std::from_chars(first, first + 2, value, 16);
        // from_chars stops at the first character that is not a hex digit and still succeeds if it
        // has read one. For "4G" it returns 4 with the end one character short, so the end must be
        // checked too.
        if (error != std::errc() || end != first + 2) {
            return std::nullopt;
        }
        out[i] = static_cast<float>(value) / 255.0f;
    }
    return out;
}

const char* JsonReader::Describe(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::object:
            return "an object";
        case Json::value_t::array:
            return "an array";
        case Json::value_t::string:
            return "a string";
        case Json::value_t::boolean:
            return "a boolean";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float:
            return "a number";
        default:
            return "an unsupported value";
    }
}

void JsonReader::Report(Severity severity, std::string message) const {
    Diagnostic diagnostic;
    diagnostic.severity = severity;
    diagnostic.file = scope_.file;
    // The top-level value has an empty path, shown as "/" so that the finding still names a place.
    diagnostic.jsonPath = path_.empty() ? "/" : path_;
    diagnostic.objectPath = scope_.objectPath;
    diagnostic.component = scope_.component;
    diagnostic.field = scope_.field;
    diagnostic.message = std::move(message);
    out_->push_back(std::move(diagnostic));
}

// Also false when the value is not an object, which lets the keyed reads be tried on any value.
bool JsonReader::Has(std::string_view key) const {
    return value_->is_object() && value_->contains(key);
}

// The new reader points into the same document, which must outlive it, and into the same list of
// findings. It gets its own copy of the scope, so changing that copy leaves the parent's alone.
JsonReader JsonReader::Child(std::string_view key) const {
    return JsonReader(value_->at(std::string(key)), path_ + "/" + EscapePointerToken(key), scope_,
                      *out_);
}

// The index is not checked; callers keep it below the array's size.
JsonReader JsonReader::Element(std::size_t index) const {
    return JsonReader((*value_)[index], path_ + "/" + std::to_string(index), scope_, *out_);
}

std::optional<JsonReader> JsonReader::Member(std::string_view key) const {
    if (!Has(key)) {
        return std::nullopt;
    }
    return Child(key);
}

// An unknown key is an error but the result stays true, so the caller goes on to read the known
// keys. Only a value of another kind gives false.
bool JsonReader::ExpectObject(std::initializer_list<std::string_view> known) {
    if (!value_->is_object()) {
        Error(std::string("expected an object, got ") + Describe(*value_));
        return false;
    }
    for (const auto& [key, member] : value_->items()) {
        bool isKnown = false;
        for (std::string_view name : known) {
            isKnown = isKnown || name == key;
        }
        if (!isKnown) {
            Child(key).Error("unknown key '" + key + "'");
        }
    }
    return true;
}

bool JsonReader::ExpectArray() {
    if (!value_->is_array()) {
        Error(std::string("expected an array, got ") + Describe(*value_));
        return false;
    }
    return true;
}

std::optional<bool> JsonReader::AsBool() {
    if (!value_->is_boolean()) {
        Error(std::string("expected a boolean, got ") + Describe(*value_));
        return std::nullopt;
    }
    return value_->get<bool>();
}

std::optional<int> JsonReader::AsInt() {
    // is_number_integer holds for unsigned values as well. The two are told apart so that the
    // range check runs in the stored type, before narrowing: 3000000000 exceeds 2147483647 and is
    // reported instead of wrapping.
    if (value_->is_number_integer()) {
        if (value_->is_number_unsigned()) {
            auto value = value_->get<std::uint64_t>();
            if (value <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())) {
                return static_cast<int>(value);
            }
        } else {
            auto value = value_->get<std::int64_t>();
            if (value >= std::numeric_limits<int>::min() &&
                value <= std::numeric_limits<int>::max()) {
                return static_cast<int>(value);
            }
        }
        Error(fmt::format("integer out of range: {} is outside {}..{}", value_->dump(),
                          std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
        return std::nullopt;
    }
    // A number written as 2.0 is stored as floating point, so it is refused here although its
    // value is whole.
    Error(std::string("expected an integer, got ") +
          (value_->is_number_float() ? "a fractional number" : Describe(*value_)));
    return std::nullopt;
}

std::optional<float> JsonReader::AsFloat() {
    if (!value_->is_number()) {
        Error(std::string("expected a number, got ") + Describe(*value_));
        return std::nullopt;
    }
    // Read as a double first, so that a value such as 1e39, beyond the float maximum of about
    // 3.4e38, is caught before the cast. Integers are accepted too.
    const double value = value_->get<double>();
    if (!std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max()) {
        Error(fmt::format("number out of range: {0} is beyond a float's range, -{1}..{1}", value,
                          std::numeric_limits<float>::max()));
        return std::nullopt;
    }
    return static_cast<float>(value);
}

std::optional<std::string> JsonReader::AsString() {
    if (!value_->is_string()) {
        Error(std::string("expected a string, got ") + Describe(*value_));
        return std::nullopt;
    }
    return value_->get<std::string>();
}

std::optional<std::vector<float>> JsonReader::AsNumbers(std::size_t size) {
    if (!value_->is_array() || value_->size() != size) {
        Error("expected an array of " + std::to_string(size) + " numbers, got " +
              (value_->is_array() ? "one of " + std::to_string(value_->size()) + " elements"
                                  : std::string(Describe(*value_))));
        return std::nullopt;
    }
    std::vector<float> out;
    bool ok = true;
    // Reads on past a bad element so that others are reported as well, each at its own index. The
    // 0 put in for a bad one never reaches the caller, since the list is then dropped.
    for (std::size_t i = 0; i < size; ++i) {
        std::optional<float> number = Element(i).AsFloat();
        ok = ok && number.has_value();
        out.push_back(number.value_or(0.0f));
    }
    if (!ok) {
        return std::nullopt;
    }
    return out;
}

// This and the keyed reads below return nothing for a missing key without reporting it. A caller
// for whom the key is required must test Has itself, as ParseSound does for 'recipe'.
std::optional<bool> JsonReader::Bool(std::string_view key) {
    auto member = Member(key);
    return member ? member->AsBool() : std::nullopt;
}

std::optional<int> JsonReader::Int(std::string_view key) {
    auto member = Member(key);
    return member ? member->AsInt() : std::nullopt;
}

std::optional<float> JsonReader::Float(std::string_view key) {
    auto member = Member(key);
    return member ? member->AsFloat() : std::nullopt;
}

std::optional<std::string> JsonReader::String(std::string_view key) {
    auto member = Member(key);
    return member ? member->AsString() : std::nullopt;
}

std::optional<Vec3> JsonReader::Vector3(std::string_view key) {
    auto member = Member(key);
    if (!member) {
        return std::nullopt;
    }
    // A wrong length or one bad component voids the whole vector; there is no partial result.
    auto numbers = member->AsNumbers(3);
    if (!numbers) {
        return std::nullopt;
    }
    return Vec3((*numbers)[0], (*numbers)[1], (*numbers)[2]);
}

}  // namespace engine
