/*
 * Keeps the block's length, scale, colour and label, and pushes each new value to the part that
 * shows it. A value is stored even when its part is absent, but only the label is caught up on
 * later, in Start; the other three are not applied again when a part is assigned afterwards.
 */
#include "game/course/BonusGaugeUnit.h"

#include "engine/core/GameObject.h"
#include "engine/reflect/ComponentRegistry.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextMesh.h"

namespace game {

void BonusGaugeUnit::SetUnitLength(float length) {
    if (length == _unitLength) {
        return;
    }
    _unitLength = length;
    if (unitFrame) {
        const engine::Vec3 scale = unitFrame->localScale();
        unitFrame->SetLocalScale({scale.x, scale.y, length});
    }
}

void BonusGaugeUnit::SetUnitScale(const engine::Vec3& scale) {
    if (engine::math::Approximately(scale, _unitScale)) {
        return;
    }
    _unitScale = scale;
    if (gaugeUnit) {
        gaugeUnit->SetLocalScale(scale);
    }
}

void BonusGaugeUnit::SetUnitColor(const engine::Color& color) {
    if (color == _unitColor) {
        return;
    }
    _unitColor = color;
    if (!gaugeUnit) {
        return;
    }
    engine::Renderer* renderer = engine::FindFirstRenderer(gaugeUnit->gameObject());
    // The colour goes to the renderer's own material instance, so blocks copied from one template
    // keep separate hues.
    if (renderer && renderer->sharedMaterial()) {
        renderer->material()->SetColor(color);
    }
}

void BonusGaugeUnit::SetText(const std::string& text) {
    if (text == _text) {
        return;
    }
    _text = text;
    if (_textMesh) {
        _textMesh->SetText(text);
    }
}

void BonusGaugeUnit::Start() {
    engine::Component::Start();
    _textMesh = GetComponentInChildren<engine::TextMesh>();
    // Shows the stored label without the comparison SetText makes, so it replaces whatever text
    // was authored on the block.
    if (_textMesh) {
        _textMesh->SetText(_text);
    }
}

void RegisterBonusGaugeUnit(engine::ComponentRegistry& registry) {
    registry.Add<BonusGaugeUnit>("BonusGaugeUnit")
        .Field("gaugeUnit", &BonusGaugeUnit::gaugeUnit, "the coloured body of the block")
        .Field("unitFrame", &BonusGaugeUnit::unitFrame,
               "the frame whose local z scale is the block's length");
}

}  // namespace game
