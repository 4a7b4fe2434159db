#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Color.h"
#include "engine/math/Math.h"

#include <string>

namespace engine {
class ComponentRegistry;
class TextMesh;
class Transform;
}  // namespace engine

namespace game {

// One block of the bonus gauge: applies its length to the frame, its colour to the body's
// material instance and its label to the block's 3D text. Each setter acts only on a real
// change, and a part the block lacks is skipped. The label may be set before the block starts;
// it is shown once the block has found its text.
class BonusGaugeUnit : public engine::Component {
public:
    // The coloured body; the first renderer on it or its active descendants takes the colour.
    engine::Ref<engine::Transform> gaugeUnit;
    // Its local Z scale is the block's length.
    engine::Ref<engine::Transform> unitFrame;

    float UnitLength() const { return _unitLength; }
    // Exact comparison.
    void SetUnitLength(float length);
    engine::Vec3 UnitScale() const { return _unitScale; }
    // The engine's vector tolerance; the body's local scale.
    void SetUnitScale(const engine::Vec3& scale);
    engine::Color UnitColor() const { return _unitColor; }
    // The engine's colour tolerance.
    void SetUnitColor(const engine::Color& color);
    const std::string& Text() const { return _text; }
    void SetText(const std::string& text);

    void Start() override;

private:
    engine::Ref<engine::TextMesh> _textMesh;
    float _unitLength = 0.0f;
    engine::Vec3 _unitScale{0.0f};
    engine::Color _unitColor{0.0f, 0.0f, 0.0f, 0.0f};
    std::string _text;
};

// Registers BonusGaugeUnit ("gaugeUnit", "unitFrame"); the internal values are not designer
// fields, so every copy starts from zero.
void RegisterBonusGaugeUnit(engine::ComponentRegistry& registry);

}  // namespace game
