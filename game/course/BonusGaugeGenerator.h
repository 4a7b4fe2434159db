#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {
class ComponentRegistry;
}

namespace game {

class BonusGaugeUnit;

// Builds the bonus gauge when it starts: numberOfUnits labelled blocks copied from unitTemplate,
// one per frame, laid along the generator's local Z axis unitLength apart, then a tall grey end
// block. Block i reads "x m" with m = i up to 9, (i mod 10 + 1) × 10 from 10 to 19 and
// (i mod 10 + 1) × 100 from 20 on; the hues run from yellow-orange (0.15) at block 0 to red (1.0)
// at the last labelled block. Without a template, or with fewer than one unit, nothing is built.
// Copies keep the template's local rotation, scale and X and Y.
class BonusGaugeGenerator : public engine::Component {
public:
    engine::Ref<BonusGaugeUnit> unitTemplate;
    int numberOfUnits = 0;
    float unitLength = 1.0f;

    void Start() override;

private:
    engine::Routine GenerateUnits();
};

// Registers BonusGaugeGenerator ("unitTemplate", a template's BonusGaugeUnit; "numberOfUnits";
// "unitLength").
void RegisterBonusGaugeGenerator(engine::ComponentRegistry& registry);

}  // namespace game
