#include "engine/anim/Animator.h"
#include "game/GameComponents.h"
#include "game/character/HumanoidBody.h"
#include "game/character/HumanoidLooks.h"
#include "support/CharacterAnimator.h"
#include "support/GlRenderFixture.h"

#include <gtest/gtest.h>

using engine::GameObject;
using engine::Vec3;
using engine::gl::FrameImage;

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

    static int DifferingPixels(const FrameImage& a, const FrameImage& b) {
        int differing = 0;
        for (std::size_t at = 0; at < a.rgba.size(); at += 4) {
            for (std::size_t channel = 0; channel < 3; ++channel) {
                if (std::abs(a.rgba[at + channel] - b.rgba[at + channel]) > 8) {
                    ++differing;
                    break;
                }
            }
        }
        return differing;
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

TEST_F(HumanoidDrawingTest, FiveHundredCharactersDrawInFewerThanFiftyCalls) {
    struct Crowd {
        const char* name;
        bool mixedLooks;
    };
    for (const Crowd crowd : {Crowd{"identical", false}, Crowd{"every look", true}}) {
        SCOPED_TRACE(crowd.name);
        std::vector<engine::Ref<GameObject>> characters;
        const int looks = static_cast<int>(game::HumanoidLooks().size());
        for (int i = 0; i < 500; ++i) {
            const Vec3 at(static_cast<float>(i % 25) - 12.0f, -1.5f,
                          8.0f + static_cast<float>(i / 25));
            characters.emplace_back(Character(at, crowd.mixedLooks ? i % looks : 2));
        }
        world_.Step(2);
        Draw();
        const engine::RenderStats stats = renderer_->stats();
        EXPECT_LT(stats.drawCalls, 50);
        EXPECT_GE(stats.objects, 500 * 10) << "every body's parts are drawn";
        for (const engine::Ref<GameObject>& character : characters) {
            character->DestroyImmediate();
        }
    }
}

}  // namespace
