#include "engine/scene/StageLoader.h"
#include "game/GameComponents.h"
#include "support/GlRenderFixture.h"

#include <filesystem>
#include <string>

namespace {

class StageDrawingTest : public testing_support::GlRenderTest,
                         public ::testing::WithParamInterface<const char*> {};

// A stage in its full look (sky, fog, painted road, props, items, traps, characters) stays well
// inside a phone's draw-call budget: props of one mesh and material share a call.
TEST_P(StageDrawingTest, DrawsInFewerThanFiftyCalls) {
    game::RegisterGameComponents();
    // The fixture's own camera and light give way to the stage's.
    engine::Camera::main()->gameObject()->DestroyImmediate();
    light_->gameObject()->DestroyImmediate();
    const auto file = std::filesystem::path(__FILE__).parent_path() / "../../../../content/stages" /
                      (std::string(GetParam()) + ".stage.json");
    const auto result = engine::LoadStage(file);
    ASSERT_TRUE(result.ok()) << result.Report();
    engine::Screen::SetResolution(540, 960);
    world_.Simulate(3.0f);

    engine::gl::FrameImage image;
    std::string error;
    ASSERT_TRUE(renderer_->Render(*engine::Camera::main(), image, error)) << error;
    const engine::RenderStats stats = renderer_->stats();
    RecordProperty("drawCalls", stats.drawCalls);
    EXPECT_LT(stats.drawCalls, 50);
    EXPECT_GT(stats.objects, 100) << "the props are in the picture";
}

// The two shipped stages, and the course the runner stage's look was first tried on.
INSTANTIATE_TEST_SUITE_P(Stages, StageDrawingTest, ::testing::Values("course", "runner", "zombie"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

}  // namespace
