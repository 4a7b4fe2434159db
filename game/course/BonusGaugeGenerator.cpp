/*
 * Builds the gauge in a routine started from Start, one block per frame rather than all in one.
 * Each pass copies the template under this object's transform, places the copy, and hands length,
 * colour and label to its BonusGaugeUnit. Two helpers turn the block's index into its hue and its
 * label number. The template and the public fields are read afresh on each pass, so a change made
 * while the gauge is being built shows in the later blocks.
 */
#include "game/course/BonusGaugeGenerator.h"

#include "engine/core/GameObject.h"
#include "engine/math/Color.h"
#include "engine/reflect/ComponentRegistry.h"
#include "engine/scene/Instantiate.h"
#include "game/course/BonusGaugeUnit.h"

#include <fmt/format.h>

namespace game {

namespace {

constexpr float kFirstHue = 0.15f;
constexpr float kEndBlockHeight = 60.0f;
const engine::Color kEndBlockColor{0.5f, 0.5f, 0.5f, 1.0f};

// Index 7 gives 7; index 14 gives (4 + 1) × 10 = 50; index 23 gives (3 + 1) × 100 = 400.
float Multiplier(int index) {
    if (index < 10) {
        return static_cast<float>(index);
    }
    const int step = index % 10 + 1;
    return static_cast<float>(index < 20 ? step * 10 : step * 100);
}

// A lone labelled block has no hue range to spread over; it takes the first block's hue.
float Hue(int index, int labelledBlocks) {
    if (labelledBlocks < 2) {
        return kFirstHue;
    }
    // Dividing by the count less one puts the last block exactly on 1.0: with 5 blocks, index 2
    // gets 0.15 + 0.85 × 2 / 4 = 0.575.
    return kFirstHue +
           (1.0f - kFirstHue) * static_cast<float>(index) / static_cast<float>(labelledBlocks - 1);
}

}  // namespace

void BonusGaugeGenerator::Start() {
    engine::Component::Start();
    StartRoutine(GenerateUnits());
}

engine::Routine BonusGaugeGenerator::GenerateUnits() {
    // Zero has to be turned away here, since the loop's inclusive bound would still build the end
    // block; a negative count never enters the loop.
    if (!unitTemplate || numberOfUnits == 0) {
        co_return;
    }
    for (int i = 0; i <= numberOfUnits; ++i) {
        // The template may be gone by a later frame.
        if (!unitTemplate) {
            co_return;
        }
        const engine::Vec3 templatePosition = unitTemplate->transform()->localPosition();
        engine::GameObject* copy = engine::Instantiate(*unitTemplate->gameObject(), transform());
        BonusGaugeUnit* unit = copy ? copy->GetComponent<BonusGaugeUnit>() : nullptr;
        if (unit) {
            copy->transform()->SetLocalPosition(
                {templatePosition.x, templatePosition.y, unitLength * static_cast<float>(i)});
            unit->SetUnitLength(unitLength);
            if (i < numberOfUnits) {
                unit->SetUnitColor(engine::Color::HSVToRGB(Hue(i, numberOfUnits), 1.0f, 1.0f));
                unit->SetText(fmt::format("x {:.0f}", Multiplier(i)));
            } else {
                const engine::Vec3 scale = copy->transform()->localScale();
                copy->transform()->SetLocalScale({scale.x, kEndBlockHeight, scale.z});
                unit->SetUnitColor(kEndBlockColor);
                unit->SetText("");
            }
        }
        co_await engine::WaitForNextFrame{};
    }
}

void RegisterBonusGaugeGenerator(engine::ComponentRegistry& registry) {
    registry.Add<BonusGaugeGenerator>("BonusGaugeGenerator")
        .Field("unitTemplate", &BonusGaugeGenerator::unitTemplate,
               "the block copied along the gauge")
        .Required()
        .Field("numberOfUnits", &BonusGaugeGenerator::numberOfUnits,
               "how many blocks the gauge has")
        .Range(-1000, 1000)
        .Field("unitLength", &BonusGaugeGenerator::unitLength,
               "length of one block along the gauge, units")
        .Range(0, 1000);
}

}  // namespace game
