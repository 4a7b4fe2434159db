/*
 * Renders real frames with a box before and behind the fixture's camera, and checks that a depth
 * texture can be read back exactly when the box was in view, without a frame of delay.
 */
#include "game/services/SetDepthTextureMode.h"
#include "support/GlRenderFixture.h"

#include <string>

using engine::Color;
using engine::DepthTextureMode;
using engine::Vec3;

namespace {

using SetDepthTextureModeGlTest = testing_support::GlRenderTest;

TEST_F(SetDepthTextureModeGlTest, ACameraThatSeesTheObjectDrawsDepthInThatSameFrame) {
    struct Row {
        const char* what;
        Vec3 objectAt;
        bool depthDrawn;
    };
    // The order matters: both rows share one camera, which keeps Depth once it has taken it, so
    // the row expecting None has to run first.
    const Row rows[] = {
        {"behind the camera", Vec3(0.0f, 0.0f, -5.0f), false},
        {"ahead of the camera", Vec3(0.0f, 0.0f, 5.0f), true},
    };
    engine::GameObject* box = Box(Vec3(0.0f), Color(1.0f, 0.0f, 0.0f));
    box->AddComponent<game::SetDepthTextureMode>();
    for (const Row& row : rows) {
        box->transform()->SetPosition(row.objectAt);
        world_.Step();
        Draw();
        engine::gl::DepthImage depth;
        std::string error;
        EXPECT_EQ(renderer_->ReadDepthTexture(*camera_, depth, error), row.depthDrawn) << row.what;
        EXPECT_EQ(camera_->depthTextureMode,
                  row.depthDrawn ? DepthTextureMode::Depth : DepthTextureMode::None)
            << row.what;
    }
}

}  // namespace
