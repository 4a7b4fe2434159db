/*
 * Draws the inspector's panel anew each frame from the live scene and turns what the user does to
 * its widgets into edits. Each field widget returns the new value as JSON, or nothing when
 * untouched; DrawSelection passes a value on to EditField or EditTransform and hands the returned
 * string to Note. ShowNote then prints that string under the matching field, and an empty one
 * prints nothing. No widget value is kept here between frames: only the last edit's owner, field
 * and message are.
 */
#include "app/window/InspectorPanel.h"

#include "app/InspectorFields.h"
#include "app/InspectorTree.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"
#include "engine/reflect/ComponentRegistry.h"

#include <SDL.h>
#include <fmt/format.h>
#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <optional>

namespace app {
namespace {

using Json = nlohmann::ordered_json;

// A share of the window, within what keeps field names readable.
constexpr float kPanelShare = 0.45f;
constexpr float kPanelMinWidth = 300.0f;
constexpr float kPanelMaxWidth = 420.0f;

// Drag limits from the field's range; ImGui's drag is unbounded with min == max.
void Limits(const engine::FieldDescription& field, float& low, float& high) {
    low = field.range ? static_cast<float>(field.range->min) : 0.0f;
    high = field.range ? static_cast<float>(field.range->max) : 0.0f;
}

std::optional<Json> DragNumbers(const char* label, const engine::FieldDescription& field,
                                Json value) {
    // Entries past the value's own size stay 0, and no more than four are read, which is what the
    // array holds.
    float numbers[4] = {};
    const int count = static_cast<int>(value.size());
    for (int i = 0; i < count && i < 4; ++i) {
        numbers[i] = value[static_cast<std::size_t>(i)].get<float>();
    }
    float low = 0.0f;
    float high = 0.0f;
    Limits(field, low, high);
    const bool changed =
        field.kind == engine::FieldKind::Color
            ? ImGui::ColorEdit4(label, numbers, ImGuiColorEditFlags_Float)
            : ImGui::DragScalarN(label, ImGuiDataType_Float, numbers, count, 0.05f, &low, &high,
                                 "%.3f", ImGuiSliderFlags_AlwaysClamp);
    if (!changed) {
        return std::nullopt;
    }
    Json out = Json::array();
    // As many numbers go out as came in, so a three-part vector comes back as an array of three
    // and the spare zeros are left behind.
    for (int i = 0; i < count; ++i) {
        out.push_back(numbers[i]);
    }
    return out;
}

// The value is known by its name, not its number. A current name that isn't in the table still
// shows as the closed combo's text, with no entry highlighted. Clicking the entry already chosen
// returns it as well.
std::optional<Json> EnumCombo(const char* label, const engine::EnumTable& table,
                              const std::string& current) {
    std::optional<Json> chosen;
    if (ImGui::BeginCombo(label, current.c_str())) {
        for (const auto& [name, number] : table.entries()) {
            if (ImGui::Selectable(name.c_str(), name == current)) {
                chosen = name;
            }
        }
        // EndCombo belongs only to a BeginCombo that returned true, unlike End and EndChild, which
        // are called whatever their Begin returned.
        ImGui::EndCombo();
    }
    return chosen;
}

// Arrays, flag sets and references as their stage-file text; arrays take new text on Return.
std::optional<Json> JsonText(const char* label, const FieldRow& row) {
    std::string text = row.value.dump();
    if (!row.editable) {
        ImGui::LabelText(label, "%s", text.c_str());
        return std::nullopt;
    }
    // The text is rebuilt from the field's value on every frame. Half-typed input survives because
    // ImGui keeps its own buffer for the field being edited.
    if (!ImGui::InputText(label, &text, ImGuiInputTextFlags_EnterReturnsTrue)) {
        return std::nullopt;
    }
    // Parses without exceptions and lets comments through. Text that isn't JSON is passed on as a
    // string: [1, 2] becomes an array, while a bare Player, without quotes, becomes the string
    // "Player" and is left to EditField to judge.
    Json parsed = Json::parse(text, nullptr, false, true);
    return parsed.is_discarded() ? Json(text) : parsed;
}

// The widget of one field; the value the designer gave it this frame, if any.
std::optional<Json> FieldWidget(const FieldRow& row) {
    const engine::FieldDescription& field = *row.field;
    const char* label = field.name.c_str();
    // Has to come before the switch: the typed get calls below expect a single value of the
    // field's kind, which an array would not give.
    if (field.isArray || !row.editable) {
        return JsonText(label, row);
    }
    switch (field.kind) {
        case engine::FieldKind::Bool: {
            bool value = row.value.get<bool>();
            return ImGui::Checkbox(label, &value) ? std::optional<Json>(value) : std::nullopt;
        }
        case engine::FieldKind::Int: {
            int value = row.value.get<int>();
            // The cast drops fractions, so a range of 0.5 to 9.5 drags from 0 to 9. AlwaysClamp
            // holds numbers typed in with Ctrl+click to the same limits.
            const int low = field.range ? static_cast<int>(field.range->min) : 0;
            const int high = field.range ? static_cast<int>(field.range->max) : 0;
            return ImGui::DragInt(label, &value, 0.2f, low, high, "%d",
                                  ImGuiSliderFlags_AlwaysClamp)
                       ? std::optional<Json>(value)
                       : std::nullopt;
        }
        case engine::FieldKind::Float: {
            float value = row.value.get<float>();
            float low = 0.0f;
            float high = 0.0f;
            Limits(field, low, high);
            return ImGui::DragFloat(label, &value, 0.02f, low, high, "%.3f",
                                    ImGuiSliderFlags_AlwaysClamp)
                       ? std::optional<Json>(value)
                       : std::nullopt;
        }
        case engine::FieldKind::String: {
            std::string value = row.value.get<std::string>();
            return ImGui::InputText(label, &value, ImGuiInputTextFlags_EnterReturnsTrue)
                       ? std::optional<Json>(value)
                       : std::nullopt;
        }
        case engine::FieldKind::Vec2:
        case engine::FieldKind::Vec3:
        case engine::FieldKind::Vec4:
        case engine::FieldKind::Color:
            return DragNumbers(label, field, row.value);
        case engine::FieldKind::Enum:
            // Without a table there are no names to offer, and a value that isn't a string can't
            // be matched to one, so both fall back to plain text.
            if (field.enumTable && row.value.is_string()) {
                return EnumCombo(label, *field.enumTable, row.value.get<std::string>());
            }
            return JsonText(label, row);
        default:
            return JsonText(label, row);
    }
}

// Asks about the last item ImGui drew, so it must be called straight after the widget it
// describes.
void Tooltip(const engine::FieldDescription& field) {
    if (!ImGui::IsItemHovered()) {
        return;
    }
    ImGui::BeginTooltip();
    ImGui::TextUnformatted(field.description.c_str());
    if (field.range) {
        ImGui::TextDisabled(
            "%s", fmt::format("from {} to {}", field.range->min, field.range->max).c_str());
    }
    ImGui::EndTooltip();
}

}  // namespace

void InspectorPanel::Draw(InspectorState& state) {
    const ImGuiIO& io = ImGui::GetIO();
    ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f), ImGuiCond_Always);
    // A 800 pixel wide window gives 360 and a 1920 one gives 864, cut to 420. At 500 the share is
    // 225, raised to 300; the min below then keeps the panel from being wider than a window
    // narrower than that.
    const float width = std::clamp(io.DisplaySize.x * kPanelShare, kPanelMinWidth, kPanelMaxWidth);
    ImGui::SetNextWindowSize(ImVec2(std::min(width, io.DisplaySize.x), io.DisplaySize.y),
                             ImGuiCond_Always);
    // The game stays visible through it.
    ImGui::SetNextWindowBgAlpha(0.75f);
    if (ImGui::Begin(
            "Inspector", nullptr,
            ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse)) {
        DrawControls(state);
        ImGui::Separator();
        DrawHierarchy(state);
        ImGui::Separator();
        if (engine::GameObject* object = state.selection()) {
            DrawSelection(*object);
        } else {
            ImGui::TextDisabled("Pick an object in the tree, or right-click it in the game.");
        }
    }
    ImGui::End();
}

void InspectorPanel::DrawControls(InspectorState& state) {
    if (ImGui::Button(state.paused() ? "Resume" : "Pause")) {
        state.SetPaused(!state.paused());
    }
    ImGui::SameLine();
    if (ImGui::Button("Step")) {
        state.Step();
    }
    ImGui::SameLine();
    // Keeps CopySelection from being called with nothing selected, as a disabled button never
    // reports a click.
    ImGui::BeginDisabled(state.selection() == nullptr);
    if (ImGui::Button("Copy as stage JSON")) {
        SDL_SetClipboardText(state.CopySelection().c_str());
    }
    ImGui::EndDisabled();
    ImGui::TextDisabled("F1 closes; right-click picks");
}

// Turns a flat list of rows, each with its depth, into ImGui's nested tree. It relies on a
// parent's row coming directly before those of its descendants. Take A (depth 0), B (1), C (2), D
// (0): with A and B open, pushed is 2 when D arrives, and both levels are popped first. With B
// closed, skipBelow is 1, so C is passed over, and D, at depth 0, ends the skipping.
void InspectorPanel::DrawHierarchy(InspectorState& state) {
    // Leaves before BeginChild, so there is no child window to close.
    engine::Runtime* runtime = engine::Runtime::TryCurrent();
    if (!runtime) {
        return;
    }
    ImGui::BeginChild("Hierarchy", ImVec2(0.0f, ImGui::GetContentRegionAvail().y * 0.4f), true);
    int pushed = 0;
    int skipBelow = -1;
    for (const HierarchyRow& row : HierarchyRows(runtime->ActiveScene())) {
        if (skipBelow >= 0 && row.depth > skipBelow) {
            continue;
        }
        skipBelow = -1;
        // Closes the levels the previous rows left open, so this row is indented under its own
        // parent.
        for (; pushed > row.depth; --pushed) {
            ImGui::TreePop();
        }
        engine::GameObject* object = row.object.get();
        ImGuiTreeNodeFlags flags =
            ImGuiTreeNodeFlags_OpenOnArrow | ImGuiTreeNodeFlags_SpanAvailWidth;
        if (!row.hasChildren) {
            // NoTreePushOnOpen means a leaf adds no level, which is why pushed grows only for rows
            // with children. Changing one without the other would unbalance the TreePop calls.
            flags |= ImGuiTreeNodeFlags_Leaf | ImGuiTreeNodeFlags_NoTreePushOnOpen;
        }
        if (object == state.selection()) {
            flags |= ImGuiTreeNodeFlags_Selected;
        }
        if (!row.active) {
            ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
        }
        // The node's identity is the object's id rather than its name, so renaming an object
        // doesn't lose its open state.
        const bool open = ImGui::TreeNodeEx(reinterpret_cast<void*>(object->InstanceId()), flags,
                                            "%s", row.name.c_str());
        if (!row.active) {
            ImGui::PopStyleColor();
        }
        // A click on the arrow only folds or unfolds the row; a click elsewhere on it selects the
        // object.
        if (ImGui::IsItemClicked() && !ImGui::IsItemToggledOpen()) {
            state.Select(object);
        }
        if (row.hasChildren) {
            if (open) {
                ++pushed;
            } else {
                skipBelow = row.depth;
            }
        }
    }
    // Levels still open after the last row must be popped before the child window ends.
    for (; pushed > 0; --pushed) {
        ImGui::TreePop();
    }
    ImGui::EndChild();
}

void InspectorPanel::DrawSelection(engine::GameObject& object) {
    ImGui::BeginChild("Selection");
    // Field names as long as "fogStartDistance" stay whole beside their widgets.
    ImGui::PushItemWidth(ImGui::GetContentRegionAvail().x * 0.5f);
    ImGui::Text("%s", object.name().c_str());
    const std::string layer = engine::Physics::LayerToName(object.layer());
    // A layer without a name is shown by its number. The temporary string behind c_str() lives
    // until the call has returned.
    ImGui::TextDisabled("tag %s, layer %s%s", object.tag().c_str(),
                        layer.empty() ? std::to_string(object.layer()).c_str() : layer.c_str(),
                        object.activeInHierarchy() ? "" : ", inactive");
    // Transform notes are filed under the object's id, those for component fields under the
    // component's.
    const std::uint64_t id = object.InstanceId();
    if (ImGui::CollapsingHeader("Transform", ImGuiTreeNodeFlags_DefaultOpen)) {
        for (TransformKey key :
             {TransformKey::Position, TransformKey::Rotation, TransformKey::Scale}) {
            // Read afresh each frame, so after an edit that didn't take, the widget goes back to
            // the transform's real value.
            const engine::Vec3 v = TransformValue(*object.transform(), key);
            float numbers[3] = {v.x, v.y, v.z};
            if (ImGui::DragFloat3(KeyName(key), numbers, 0.05f)) {
                // The result is noted whether or not it holds a message: an empty one wipes an
                // earlier refusal.
                Note(id, KeyName(key),
                     EditTransform(*object.transform(), key,
                                   Json::array({numbers[0], numbers[1], numbers[2]})));
            }
            ShowNote(id, KeyName(key));
        }
    }
    for (const ComponentRows& rows : ComponentRowsOf(object)) {
        engine::Component& component = *rows.component;
        // Fields of different components may share a label, and every component has an "enabled"
        // box. The id scope keeps ImGui from taking them for one widget.
        ImGui::PushID(reinterpret_cast<void*>(component.InstanceId()));
        if (ImGui::CollapsingHeader(rows.type->name().c_str(), ImGuiTreeNodeFlags_DefaultOpen)) {
            bool enabled = component.enabled();
            if (ImGui::Checkbox("enabled", &enabled)) {
                component.SetEnabled(enabled);
            }
            for (const FieldRow& row : rows.fields) {
                if (std::optional<Json> value = FieldWidget(row)) {
                    Note(component.InstanceId(), row.field->name,
                         EditField(component, *row.field, *value));
                }
                // Comes before ShowNote, whose text would otherwise become the last item and take
                // over the hover test.
                Tooltip(*row.field);
                ShowNote(component.InstanceId(), row.field->name);
            }
        }
        ImGui::PopID();
    }
    ImGui::PopItemWidth();
    ImGui::EndChild();
}

// There is room for one message, so an edit to any field replaces the note of the one before.
void InspectorPanel::Note(std::uint64_t owner, const std::string& field, std::string error) {
    refusedOwner_ = owner;
    refusedField_ = field;
    refusal_ = std::move(error);
}

void InspectorPanel::ShowNote(std::uint64_t owner, const std::string& field) const {
    // Both owner and field must match. Selecting another object hides the note without clearing
    // it, so it shows again on return if no edit came in between.
    if (!refusal_.empty() && owner == refusedOwner_ && field == refusedField_) {
        ImGui::TextColored(ImVec4(1.0f, 0.45f, 0.4f, 1.0f), "%s", refusal_.c_str());
    }
}

}  // namespace app
