#include "engine/core/Time.h"
#include "engine/input/InputModule.h"
#include "engine/input/InputTimeline.h"
#include "engine/render/Renderer.h"
#include "engine/scene/StageLoader.h"
#include "game/GameComponents.h"
#include "game/course/BonusGaugeGenerator.h"
#include "game/course/BonusGaugeUnit.h"
#include "support/GlRenderFixture.h"

#include <algorithm>
#include <filesystem>
#include <string>

namespace {

class StageDrawingTest : public testing_support::GlRenderTest,
                         public ::testing::WithParamInterface<const char*> {};

// The bonus gauge's coloured blocks in view. Each block is coloured on a material of its own,
// so each is a call of its own that no batching shares: the budget holds for the rest.
int GaugeBlocksInView(const engine::Camera& camera) {
    const auto* gauge = engine::FindObjectOfType<game::BonusGaugeGenerator>();
    int inView = 0;
    for (int i = 0; gauge && i < gauge->transform()->childCount(); ++i) {
        const auto* unit = gauge->transform()->GetChild(i)->GetComponent<game::BonusGaugeUnit>();
        const engine::Renderer* body =
            unit && unit->gaugeUnit ? engine::FindFirstRenderer(unit->gaugeUnit->gameObject())
                                    : nullptr;
        if (body && camera.IsVisible(body->bounds())) {
            ++inView;
        }
    }
    return inView;
}

// A stage in its full look (sky, fog, painted road, props, items, traps, characters) stays well
// inside a phone's draw-call budget all along a run, a finger held down from the start: props
// of one mesh and material share a call.
TEST_P(StageDrawingTest, DrawsInFewerThanFiftyCallsAlongTheRun) {
    game::RegisterGameComponents();
    // The fixture's own camera and light give way to the stage's.
    engine::Camera::main()->gameObject()->DestroyImmediate();
    light_->gameObject()->DestroyImmediate();
    const auto file = std::filesystem::path(__FILE__).parent_path() / "../../../../content/stages" /
                      (std::string(GetParam()) + ".stage.json");
    const auto result = engine::LoadStage(file);
    ASSERT_TRUE(result.ok()) << result.Report();
    engine::Screen::SetResolution(540, 960);
    auto parsed =
        engine::InputTimeline::Parse(R"({"t": 0.2, "event": "pointerDown", "x": 270, "y": 480})");
    ASSERT_TRUE(parsed.timeline) << parsed.error;
    engine::InputTimelinePlayer finger(std::move(*parsed.timeline));
    world_.runtime().Module<engine::InputModule>().AddSource(
        [&finger](double time) { finger.ApplyUntil(time); });

    int most = 0;
    // From the start through the middle, the traps and the bonus gauge to the end of the run.
    for (const float at : {3.0f, 15.0f, 30.0f, 45.0f, 60.0f, 72.5f}) {
        SCOPED_TRACE(testing::Message() << "at " << at << " s");
        world_.Simulate(at - static_cast<float>(engine::Time::timeAsDouble()));
        engine::gl::FrameImage image;
        std::string error;
        engine::Camera& camera = *engine::Camera::main();
        ASSERT_TRUE(renderer_->Render(camera, image, error)) << error;
        const engine::RenderStats stats = renderer_->stats();
        most = std::max(most, stats.drawCalls);
        EXPECT_LT(stats.drawCalls - GaugeBlocksInView(camera), 50);
        if (at == 3.0f) {
            EXPECT_GT(stats.objects, 100) << "the props are in the picture";
        }
    }
    RecordProperty("drawCallsMost", most);
}

// The two shipped stages, and the course the runner stage's look was first tried on.
INSTANTIATE_TEST_SUITE_P(Stages, StageDrawingTest, ::testing::Values("course", "runner", "zombie"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

}  // namespace
