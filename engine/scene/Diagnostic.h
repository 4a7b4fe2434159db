#pragma once

#include <string>
#include <vector>

namespace engine {

enum class Severity { Error, Warning };

// One finding about a stage file: where it is (file, JSON path, or line and column for malformed
// JSON), which object, component and field it concerns (empty when none), and what is wrong.
struct Diagnostic {
    Severity severity = Severity::Error;
    std::string file;
    std::string jsonPath;
    int line = 0;  // 0: not known
    int column = 0;
    std::string objectPath;
    std::string component;
    std::string field;
    std::string message;

    // "stage.json:/objects/0/components/1/speed: error: object 'Player', component 'Mover',
    // field 'speed': expected a number, got a string"
    std::string Format() const;
};

bool HasErrors(const std::vector<Diagnostic>& diagnostics);

}  // namespace engine
