/*
 * Renders a finding as text and tells whether a list holds an error; a list of warnings alone does
 * not count as failed.
 */
#include "engine/scene/Diagnostic.h"

namespace engine {

std::string Diagnostic::Format() const {
    std::string out = file;
    if (line > 0) {
        out += ":" + std::to_string(line) + ":" + std::to_string(column);
    }
    if (!jsonPath.empty()) {
        out += ":" + jsonPath;
    }
    out += severity == Severity::Error ? ": error: " : ": warning: ";
    std::string where;
    // Joins the names that are set: object 'Player' and field 'speed' with no component give
    // "object 'Player', field 'speed'". With no names at all, the message directly follows the
    // severity.
    auto add = [&where](const char* what, const std::string& name) {
        if (!name.empty()) {
            where += (where.empty() ? "" : ", ") + std::string(what) + " '" + name + "'";
        }
    };
    add("object", objectPath);
    add("component", component);
    add("field", field);
    if (!where.empty()) {
        out += where + ": ";
    }
    return out + message;
}

bool HasErrors(const std::vector<Diagnostic>& diagnostics) {
    for (const Diagnostic& diagnostic : diagnostics) {
        if (diagnostic.severity == Severity::Error) {
            return true;
        }
    }
    return false;
}

}  // namespace engine
