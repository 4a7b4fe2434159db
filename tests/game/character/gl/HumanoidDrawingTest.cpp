#include "engine/anim/Animator.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "game/GameComponents.h"
#include "game/character/HumanoidBody.h"
#include "game/character/HumanoidFigure.h"
#include "game/character/HumanoidLooks.h"
#include "game/character/HumanoidParts.h"
#include "support/CharacterAnimator.h"
#include "support/GlRenderFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using engine::GameObject;
using engine::Vec3;
using engine::gl::FrameImage;
using testing_support::DifferingPixels;

namespace {

class HumanoidDrawingTest : public testing_support::GlRenderTest {
protected:
    void SetUp() override {
        GlRenderTest::SetUp();
        game::RegisterGameComponents();
        controller_ = testing_support::MakeCharacterAnimatorController();
    }

    // A character facing the camera with its feet at `at`.
    GameObject* Character(const Vec3& at, int variant) {
        GameObject* object = GameObject::Create("Character");
        object->SetActive(false);
        object->transform()->SetPosition(at);
        object->transform()->SetEulerAngles({0, 180, 0});
        object->AddComponent<engine::Animator>()->SetController(controller_);
        object->AddComponent<game::HumanoidBody>()->variant = variant;
        object->SetActive(true);
        return object;
    }

    // A frame of the screen's own size, which may differ from the fixture's.
    FrameImage DrawScreen() {
        FrameImage image;
        std::string error;
        EXPECT_TRUE(renderer_->Render(*camera_, image, error)) << error;
        return image;
    }

    // The triangles of the plainest look's figure.
    static int FewestFigureTriangles() {
        auto& parts = engine::Runtime::Current().Module<game::HumanoidParts>();
        int fewest = 0;
        std::vector<engine::Material*> materials;
        for (const game::HumanoidLook& look : game::HumanoidLooks()) {
            const int triangles = parts.FigureFor(look, materials)->triangleCount();
            fewest = fewest == 0 ? triangles : std::min(fewest, triangles);
        }
        return fewest;
    }

    engine::AnimatorController* controller_ = nullptr;
};

TEST_F(HumanoidDrawingTest, ARunningCharacterStrikesDifferentPosesOverTime) {
    GameObject* runner = Character({0, -0.9f, 4}, 0);
    runner->GetComponent<engine::Animator>()->SetBool("isRunning", true);
    world_.Step(30);
    const FrameImage first = Draw();
    FrameImage empty;
    {
        runner->SetActive(false);
        empty = Draw();
        runner->SetActive(true);
    }
    ASSERT_GT(DifferingPixels(first, empty), 200) << "the character is in the picture";
    // A quarter of the 0.8 s stride later the legs and arms have swapped over.
    world_.Step(12);
    const FrameImage later = Draw();
    EXPECT_GT(DifferingPixels(first, later), 40);

    // Standing still, the same stretch of time barely moves it.
    runner->GetComponent<engine::Animator>()->SetBool("isRunning", false);
    world_.Step(60);
    const FrameImage idle = Draw();
    world_.Step(12);
    EXPECT_LT(DifferingPixels(idle, Draw()), DifferingPixels(first, later));
}

// The figure a body draws in one skinned mesh must look like its pieces hung on the bones as part
// objects of their own, in every look and mid-stride, where each bone is turned.
TEST_F(HumanoidDrawingTest, TheFigureDrawsLikeItsPiecesAsPartObjects) {
    engine::Screen::SetResolution(200, 320);
    auto& parts = engine::Runtime::Current().Module<game::HumanoidParts>();
    for (int variant = 0; variant < static_cast<int>(game::HumanoidLooks().size()); ++variant) {
        SCOPED_TRACE("variant " + std::to_string(variant));
        GameObject* runner = Character({0, -0.9f, 2.6f}, variant);
        runner->GetComponent<engine::Animator>()->SetBool("isRunning", true);
        world_.Step(17);
        const FrameImage skinned = DrawScreen();

        auto* figure = runner->GetComponent<engine::SkinnedMeshRenderer>();
        ASSERT_NE(figure, nullptr);
        figure->SetEnabled(false);
        const FrameImage empty = DrawScreen();
        const auto* body = runner->GetComponent<game::HumanoidBody>();
        for (const game::HumanoidPiece& piece : game::FigurePieces(body->look())) {
            GameObject* part = GameObject::Create(std::string(piece.name), body->bone(piece.bone));
            part->transform()->SetLocalPosition(piece.position);
            part->transform()->SetLocalEulerAngles(piece.eulerDegrees);
            part->transform()->SetLocalScale(piece.scale);
            part->AddComponent<engine::MeshFilter>()->SetSharedMesh(parts.MeshFor(piece.shape));
            part->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(
                parts.MaterialFor(*piece.paint));
        }
        const FrameImage pieces = DrawScreen();

        const int covered = DifferingPixels(pieces, empty);
        ASSERT_GT(covered, 2000) << "the body fills much of the picture";
        EXPECT_LE(DifferingPixels(skinned, pieces), covered / 200);
        runner->DestroyImmediate();
    }
}

// A thousand characters in the full outdoor look (a sky behind them, fog toward it) fit a
// phone's budget: bodies of one look share their calls, whatever their number.
TEST_F(HumanoidDrawingTest, AThousandCharactersUnderSkyAndFogDrawInFewerThanFiftyCalls) {
    camera_->clearFlags = engine::Camera::ClearFlags::Skybox;
    camera_->fog = true;
    camera_->fogStartDistance = 20.0f;
    camera_->fogEndDistance = 60.0f;
    struct Crowd {
        const char* name;
        bool mixedLooks;
    };
    for (const Crowd crowd : {Crowd{"identical", false}, Crowd{"every look", true}}) {
        SCOPED_TRACE(crowd.name);
        std::vector<engine::Ref<GameObject>> characters;
        const int looks = static_cast<int>(game::HumanoidLooks().size());
        for (int i = 0; i < 1000; ++i) {
            const Vec3 at(static_cast<float>(i % 25) - 12.0f, -1.5f,
                          8.0f + static_cast<float>(i / 25));
            characters.emplace_back(Character(at, crowd.mixedLooks ? i % looks : 2));
        }
        world_.Step(2);
        const FrameImage image = Draw();
        const engine::RenderStats stats = renderer_->stats();
        EXPECT_LT(stats.drawCalls, 50);
        int background = 0;
        for (std::size_t at = 0; at < image.rgba.size(); at += 4) {
            background +=
                image.rgba[at] == 0 && image.rgba[at + 1] == 0 && image.rgba[at + 2] == 255;
        }
        EXPECT_EQ(background, 0) << "the sky is behind them, not the solid background";
        // The outermost columns reach past the edges of the picture.
        EXPECT_GE(stats.objects, 900) << "the bodies in sight are drawn";
        EXPECT_GE(stats.triangles, stats.objects * FewestFigureTriangles()) << "whole";
        for (const engine::Ref<GameObject>& character : characters) {
            character->DestroyImmediate();
        }
    }
}

}  // namespace
