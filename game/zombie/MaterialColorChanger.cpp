/*
 * Cycles a material, and optionally a light, through a list of colours. StartSequence builds an
 * endless sequence whose callbacks call FadeTo one deltaTime apart. FadeTo starts tweens of that
 * same length, so one fade ends about when the next begins.
 */
#include "game/zombie/MaterialColorChanger.h"

#include "engine/core/GameObject.h"
#include "engine/reflect/ComponentRegistry.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tween.h"

namespace game {

void MaterialColorChanger::Awake() {
    engine::Component::Awake();
    auto* renderer = GetComponent<engine::Renderer>();
    // Without a renderer the material stays null and FadeTo skips it, while a target light still
    // cycles.
    _material = renderer ? renderer->material() : nullptr;
    if (playOnAwake) {
        StartSequence();
    }
}

void MaterialColorChanger::StartSequence() {
    if (colors.empty()) {
        return;
    }
    engine::Sequence cycle = engine::Sequence::Create(this);
    for (std::size_t k = 0; k < colors.size(); ++k) {
        // With 3 colours and a deltaTime of 2 the fades start at 2, 4 and 6 s; counting from k + 1
        // leaves one interval before the first. The colour is captured by value, so later edits to
        // the list do not reach a running cycle, whereas FadeTo reads deltaTime anew.
        cycle.InsertCallback(deltaTime * static_cast<float>(k + 1),
                             [this, color = colors[k]] { FadeTo(color); });
    }
    cycle.SetLoops(-1);
}

void MaterialColorChanger::FadeTo(const engine::Color& color) {
    if (engine::Material* material = _material.get()) {
        // InExpo holds the old colour for long and changes late: halfway through, about 3% of the
        // change is done.
        engine::Tween::Vector4(
            [material] { return material->color().ToVec4(); },
            [material](const engine::Vec4& value) { material->SetColor(engine::Color(value)); },
            color.ToVec4(), deltaTime, material)
            .SetEase(engine::Ease::InExpo);
    }
    // The same length and easing as for the material keep the two in step.
    if (engine::Light* light = targetLight.get()) {
        engine::Tween::Vector4(
            [light] { return light->color.ToVec4(); },
            [light](const engine::Vec4& value) { light->color = engine::Color(value); },
            color.ToVec4(), deltaTime, light)
            .SetEase(engine::Ease::InExpo);
    }
}

void RegisterMaterialColorChanger(engine::ComponentRegistry& registry) {
    registry.Add<MaterialColorChanger>("MaterialColorChanger")
        .Field("colors", &MaterialColorChanger::colors, "colours cycled through without end")
        .Field("deltaTime", &MaterialColorChanger::deltaTime,
               "seconds each fade to the next colour takes")
        .Range(0.01, 3600)
        .Field("playOnAwake", &MaterialColorChanger::playOnAwake, "start cycling at creation")
        .Field("targetLight", &MaterialColorChanger::targetLight, "a light whose colour cycles too")
        .Requires<engine::Renderer>();
}

}  // namespace game
