/*
 * Runs the engine's stage fuzz suite with the sample stage as its single seed. The seed also
 * carries RegisterGame, so the suite can register the game's components before it handles the
 * stage.
 */
#include "engine/scene/StageFuzzTest.h"
#include "game/GameComponents.h"

#include <gtest/gtest.h>

namespace stage_fuzz {

void RegisterGame() {
    game::RegisterGameComponents();
}

INSTANTIATE_TEST_SUITE_P(GameStages, StageFuzzTest,
                         ::testing::Values(Seed{std::filesystem::path(__FILE__).parent_path() /
                                                    "../../../content/stages/sample.stage.json",
                                                RegisterGame}),
                         [](const ::testing::TestParamInfo<Seed>&) {
                             return std::string("Sample");
                         });

}  // namespace stage_fuzz
