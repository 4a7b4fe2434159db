#include "game/character/HumanoidLooks.h"

#include "engine/core/Runtime.h"
#include "engine/render/Material.h"
#include "game/character/HumanoidParts.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Saturation of HSV: 0 for a grey, 1 for a pure hue.
float Saturation(const engine::Color& c) {
    const float high = std::max({c.r, c.g, c.b});
    const float low = std::min({c.r, c.g, c.b});
    return high > 0.0f ? (high - low) / high : 0.0f;
}

// Every part of every look, eyes included, outlines the body against the road with the same
// warm rim light.
TEST(HumanoidLooksTest, EveryMaterialOfEveryLookCarriesTheRimLight) {
    testing_support::TestContext context;
    auto& parts = engine::Runtime::Current().Module<game::HumanoidParts>();
    const engine::Color rim(1.0f, 0.97f, 0.9f, 0.55f);
    for (const game::HumanoidLook& look : game::HumanoidLooks()) {
        SCOPED_TRACE(std::string(look.name));
        std::vector<engine::Material*> materials;
        ASSERT_NE(parts.FigureFor(look, materials), nullptr);
        ASSERT_FALSE(materials.empty());
        for (const engine::Material* material : materials) {
            SCOPED_TRACE(material->name());
            ASSERT_TRUE(material->HasColor(engine::Material::kRimColor));
            const engine::Color got = material->GetColor(engine::Material::kRimColor);
            EXPECT_NEAR(got.r, rim.r, 1e-3f);
            EXPECT_NEAR(got.g, rim.g, 1e-3f);
            EXPECT_NEAR(got.b, rim.b, 1e-3f);
            EXPECT_NEAR(got.a, rim.a, 1e-3f);
            EXPECT_FLOAT_EQ(material->GetFloat(engine::Material::kRimPower), 2.5f);
            EXPECT_FALSE(material->HasColor(engine::Material::kEmissionColor));
        }
    }
}

// The power-down character (look 3) is the dull one: greys and khaki against the saturated
// shirts of the power-up and the runners.
TEST(HumanoidLooksTest, ThePowerDownLookIsDullBesideTheOthers) {
    const auto looks = game::HumanoidLooks();
    const game::HumanoidLook& dull = looks[3];
    EXPECT_LT(Saturation(dull.shirt->color), 0.2f);
    EXPECT_LT(Saturation(dull.trousers->color), 0.4f);
    for (std::size_t i = 0; i < looks.size(); ++i) {
        if (i != 3) {
            SCOPED_TRACE(std::string(looks[i].name));
            EXPECT_GT(Saturation(looks[i].shirt->color), 0.4f);
        }
    }
}

}  // namespace
