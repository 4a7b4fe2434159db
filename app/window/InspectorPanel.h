#pragma once

#include "app/InspectorState.h"

#include <cstdint>
#include <string>

namespace app {

// Draws the inspector's panel with ImGui inside a frame ImGui has begun: pause and step, the
// scene's hierarchy, the selection's transform and its components' designer fields, edited
// through EditField and EditTransform, and "copy as stage JSON" to the clipboard. Keeps the
// message of the last refused edit beside the field it concerns.
class InspectorPanel {
public:
    void Draw(InspectorState& state);

private:
    void DrawControls(InspectorState& state);
    void DrawHierarchy(InspectorState& state);
    void DrawSelection(engine::GameObject& object);
    void Note(std::uint64_t owner, const std::string& field, std::string error);
    void ShowNote(std::uint64_t owner, const std::string& field) const;

    std::uint64_t refusedOwner_ = 0;
    std::string refusedField_;
    std::string refusal_;
};

}  // namespace app
