#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

// Why a JSON text could not be read, and where.
struct JsonTextError {
    int line = 0;            // 1-based
    int column = 0;          // 1-based
    std::string path;        // JSON pointer of a value out of range; "" for malformed text
    bool malformed = false;  // a syntax error, as opposed to a value out of range
    std::string message;
};

// Parses JSON text, comments allowed, into `Json` (nlohmann::json or ordered_json). Never
// throws: malformed text and numbers beyond a double's range (1e400) give an error with the
// line, column and JSON path of the offending value.
template <class Json>
std::optional<Json> ParseJsonText(std::string_view text, JsonTextError& error);

namespace json_text_detail {

std::pair<int, int> LineAndColumn(std::string_view text, std::size_t byte);

// Builds the document through nlohmann's DOM builder while tracking the path of the value being
// read, so that an error can say where it is.
template <class Json>
class PathTrackingSax {
public:
    using Dom = nlohmann::detail::json_sax_dom_parser<Json>;
    using number_integer_t = typename Json::number_integer_t;
    using number_unsigned_t = typename Json::number_unsigned_t;
    using number_float_t = typename Json::number_float_t;
    using string_t = typename Json::string_t;
    using binary_t = typename Json::binary_t;

    explicit PathTrackingSax(Json& result) : dom_(result, false) {}

    bool null() { return Value(dom_.null()); }
    bool boolean(bool value) { return Value(dom_.boolean(value)); }
    bool number_integer(number_integer_t value) { return Value(dom_.number_integer(value)); }
    bool number_unsigned(number_unsigned_t value) { return Value(dom_.number_unsigned(value)); }
    bool number_float(number_float_t value, const string_t& text) {
        return Value(dom_.number_float(value, text));
    }
    bool string(string_t& value) { return Value(dom_.string(value)); }
    bool binary(binary_t& value) { return Value(dom_.binary(value)); }
    bool start_object(std::size_t size) {
        frames_.push_back({false, 0, {}});
        return dom_.start_object(size);
    }
    bool key(string_t& name) {
        frames_.back().key = name;
        return dom_.key(name);
    }
    bool end_object() {
        frames_.pop_back();
        return Value(dom_.end_object());
    }
    bool start_array(std::size_t size) {
        frames_.push_back({true, 0, {}});
        return dom_.start_array(size);
    }
    bool end_array() {
        frames_.pop_back();
        return Value(dom_.end_array());
    }
    template <class Exception>
    bool parse_error(std::size_t byte, const std::string& token, const Exception& failure) {
        failed_ = true;
        byte_ = byte;
        token_ = token;
        message_ = failure.what();
        isOverflow_ = failure.id == 406;
        return false;
    }

    bool failed() const { return failed_; }
    std::size_t byte() const { return byte_; }
    const std::string& token() const { return token_; }
    const std::string& message() const { return message_; }
    bool isOverflow() const { return isOverflow_; }
    std::string Path() const {
        std::string path;
        for (const Frame& frame : frames_) {
            path += "/";
            path += frame.array ? std::to_string(frame.index) : frame.key;
        }
        return path;
    }

private:
    struct Frame {
        bool array;
        std::size_t index;
        std::string key;
    };

    bool Value(bool keepGoing) {
        if (!frames_.empty() && frames_.back().array) {
            ++frames_.back().index;
        }
        return keepGoing;
    }

    Dom dom_;
    std::vector<Frame> frames_;
    bool failed_ = false;
    bool isOverflow_ = false;
    std::size_t byte_ = 0;
    std::string token_;
    std::string message_;
};

}  // namespace json_text_detail

template <class Json>
std::optional<Json> ParseJsonText(std::string_view text, JsonTextError& error) {
    Json result;
    json_text_detail::PathTrackingSax<Json> sax(result);
    const bool ok = Json::sax_parse(text.begin(), text.end(), &sax,
                                    nlohmann::json::input_format_t::json, true, true);
    if (ok && !sax.failed()) {
        return result;
    }
    std::tie(error.line, error.column) = json_text_detail::LineAndColumn(text, sax.byte());
    error.malformed = !sax.isOverflow();
    error.path = error.malformed ? std::string() : sax.Path();
    error.message = sax.isOverflow()
                        ? "number too large: '" + sax.token() + "' is beyond a double's range"
                        : "malformed JSON: " + sax.message();
    return std::nullopt;
}

}  // namespace engine
