/*
 * Runs single tweens through simulated frames and checks the values they write, when they complete
 * and what makes them stop early. A tween takes its start at its first update, unless one is set,
 * and not when it is created, so several tests change the target or step the clock in between.
 * Completion, a kill and the loss of the target or owner are told apart through IsPlaying,
 * IsComplete and the completion callback. The expected numbers follow from the frame length: four
 * frames are half of a one-second tween.
 */
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenModule.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using engine::Ease;
using engine::GameObject;
using engine::Transform;
using engine::Tween;
using engine::Vec3;
using engine::Vec4;
using testing_support::TestContext;

namespace {

// Exact in binary, so frame counts below are free of rounding.
constexpr float kFrame = 0.125f;

class TweenTest : public ::testing::Test {
protected:
    Transform* NewTransform(const Vec3& localPosition = Vec3(0.0f)) {
        Transform* transform = GameObject::Create("target")->transform();
        transform->SetLocalPosition(localPosition);
        return transform;
    }

    TestContext context;
};

TEST_F(TweenTest, MovesFromTheValueAtItsFirstUpdateToTheEndThenCompletesOnce) {
    Transform* target = NewTransform();
    int completions = 0;
    Tween tween = Tween::LocalMoveY(target, 3.0f, 1.0f).SetEase(Ease::Linear).OnComplete([&] {
        ++completions;
    });
    // Moved after creation but before the first update: this is where the tween starts from.
    target->SetLocalPosition(Vec3(5.0f, 1.0f, 2.0f));
    EXPECT_TRUE(tween.IsPlaying());

    // Half of the way from 1 to 3 is 2; a start read at creation would have been 0 and given 1.5.
    // The unchanged x and z show that only the one axis is written.
    context.Step(4, kFrame);
    EXPECT_FLOAT_EQ(target->localPosition().y, 2.0f);
    EXPECT_EQ(target->localPosition().x, 5.0f);
    EXPECT_EQ(target->localPosition().z, 2.0f);
    EXPECT_FALSE(tween.IsComplete());

    // Seven frames make 0.875 s, just short of the end, so the callback must still be waiting. The
    // eighth reaches 1 s.
    context.Step(3, kFrame);
    EXPECT_EQ(completions, 0);
    context.Step(1, kFrame);
    EXPECT_EQ(target->localPosition().y, 3.0f);
    EXPECT_TRUE(tween.IsComplete());
    EXPECT_FALSE(tween.IsPlaying());
    EXPECT_EQ(completions, 1);

    context.Step(8, kFrame);
    EXPECT_EQ(completions, 1);
    // A finished tween also has to leave the module's playing list, not merely stop writing.
    EXPECT_EQ(context.runtime().Module<engine::TweenModule>().playingCount(), 0u);
}

TEST_F(TweenTest, AppliesTheEaseBetweenStartAndEnd) {
    Vec4 colour(0.0f);
    Tween::Vector4([&] { return colour; }, [&](const Vec4& value) { colour = value; },
                   Vec4(1.0f, 0.5f, 0.0f, 1.0f), 1.0f)
        .SetFrom(Vec4(0.0f, 0.0f, 1.0f, 1.0f))
        .SetEase(Ease::InQuad);
    context.Step(4, kFrame);
    // InQuad at half time is a quarter of the way.
    EXPECT_FLOAT_EQ(colour.x, 0.25f);
    // From 0 to 0.5, a quarter of the way is 0.125; z falls from 1 to 0.75. w stays at 1 because
    // SetFrom replaces the getter's value, which would have started it at 0.
    EXPECT_FLOAT_EQ(colour.y, 0.125f);
    EXPECT_FLOAT_EQ(colour.z, 0.75f);
    EXPECT_FLOAT_EQ(colour.w, 1.0f);
}

TEST_F(TweenTest, DefaultEaseIsOutQuad) {
    float value = 0.0f;
    Tween::Float([&] { return value; }, [&](float v) { value = v; }, 4.0f, 1.0f);
    context.Step(4, kFrame);
    // OutQuad is at 0.75 at half time, and 0.75 of 4 is 3. A linear default would give 2.
    EXPECT_FLOAT_EQ(value, 3.0f);
}

TEST_F(TweenTest, WorldMoveReachesTheWorldPositionUnderAMovedParent) {
    Transform* parent = NewTransform(Vec3(10.0f, 0.0f, 0.0f));
    Transform* child = GameObject::Create("child", parent)->transform();
    // The end is given in world space. With the parent at x = 10, the child's local x has to
    // finish at 1 - 10 = -9.
    Tween::Move(child, Vec3(1.0f, 2.0f, 3.0f), 0.5f);
    context.Step(4, kFrame);
    EXPECT_TRUE(engine::math::Approximately(child->position(), Vec3(1.0f, 2.0f, 3.0f)));
    EXPECT_TRUE(engine::math::Approximately(child->localPosition(), Vec3(-9.0f, 2.0f, 3.0f)));
}

TEST_F(TweenTest, LocalRotateTurnsTheShortWayAcrossZero) {
    Transform* target = NewTransform();
    target->SetLocalEulerAngles(Vec3(0.0f, 350.0f, 0.0f));
    // Through zero the turn is 20 degrees, the other way round 340. Plain interpolation of the
    // numbers 350 and 10 would take the long way.
    Tween::LocalRotate(target, Vec3(0.0f, 10.0f, 0.0f), 1.0f).SetEase(Ease::Linear);
    std::vector<float> seen;
    for (int frame = 0; frame < 8; ++frame) {
        context.Step(1, kFrame);
        seen.push_back(target->localEulerAngles().y);
    }
    // Each frame is checked, since the end angle is the same whichever way the target turned. The
    // 0.01 allows for rounding in the angle conversion.
    for (float y : seen) {
        EXPECT_TRUE(y >= 349.99f || y <= 10.01f) << y;
    }
    // Half time falls on the wrap, where the angle may read as 0 or nearly 360, so the difference
    // is compared instead of the number.
    EXPECT_NEAR(engine::math::DeltaAngle(seen[3], 0.0f), 0.0f, 1e-3f);
    EXPECT_NEAR(seen.back(), 10.0f, 1e-3f);
}

TEST_F(TweenTest, ZeroDurationCompletesAtTheFirstUpdateAtItsEnd) {
    Transform* target = NewTransform();
    bool completed = false;
    Tween::LocalMove(target, Vec3(1.0f, 2.0f, 3.0f), 0.0f).OnComplete([&] { completed = true; });
    context.Step(1, kFrame);
    EXPECT_EQ(target->localPosition(), Vec3(1.0f, 2.0f, 3.0f));
    EXPECT_TRUE(completed);
}

// Starts a zero-duration tween in Update and reads the result in LateUpdate of the same frame.
class StartsInUpdate : public engine::Component {
public:
    // Differs from both the start height and the tweened one, so a LateUpdate that never recorded
    // anything cannot pass.
    float seenInLateUpdate = -1.0f;
    // Frames count from 1, so 0 can mean that nothing has been started yet.
    int frameOfStart = 0;

    void Update() override {
        if (frameOfStart == 0) {
            frameOfStart = engine::Time::frameCount();
            Tween::LocalMoveY(transform(), 7.0f, 0.0f);
        }
    }
    void LateUpdate() override {
        // Recording in the starting frame only keeps a tween that finished one frame late from
        // passing: the second step cannot overwrite what was seen.
        if (engine::Time::frameCount() == frameOfStart) {
            seenInLateUpdate = transform()->localPosition().y;
        }
    }
};

TEST_F(TweenTest, ZeroDurationStartedInUpdateCompletesInThatFrame) {
    auto* starter = GameObject::Create("starter")->AddComponent<StartsInUpdate>();
    context.Step(2, kFrame);
    EXPECT_EQ(starter->seenInLateUpdate, 7.0f);
}

TEST_F(TweenTest, StopsQuietlyOnceItsTargetIsDestroyed) {
    Transform* target = NewTransform();
    bool completed = false;
    Tween tween = Tween::LocalMoveX(target, 5.0f, 1.0f).OnComplete([&] { completed = true; });
    context.Step(2, kFrame);
    engine::Destroy(target->gameObject());
    context.Step(10, kFrame);
    EXPECT_FALSE(completed);
    EXPECT_FALSE(tween.IsPlaying());
    EXPECT_FALSE(tween.IsComplete());
    EXPECT_EQ(context.runtime().Module<engine::TweenModule>().playingCount(), 0u);
}

TEST_F(TweenTest, GetterSetterFormStopsWithItsOwner) {
    GameObject* owner = GameObject::Create("owner");
    int writes = 0;
    Vec3 value(0.0f);
    Tween::Vector3([&] { return value; },
                   [&](const Vec3& v) {
                       value = v;
                       ++writes;
                   },
                   Vec3(1.0f), 1.0f, owner);
    context.Step(2, kFrame);
    // One write per frame is the basis for the final count: two here, one more in the frame of the
    // destruction, then none, which makes 3.
    ASSERT_EQ(writes, 2);
    // Destroyed at the end of this frame: the tween still writes in it, never afterwards.
    engine::Destroy(owner);
    context.Step(1, kFrame);
    context.Step(10, kFrame);
    EXPECT_EQ(writes, 3);
}

TEST_F(TweenTest, KillStopsWhereItStandsWithoutCompletion) {
    Transform* target = NewTransform();
    bool completed = false;
    Tween tween = Tween::LocalMoveZ(target, 8.0f, 1.0f).SetEase(Ease::Linear).OnComplete([&] {
        completed = true;
    });
    context.Step(2, kFrame);
    tween.Kill();
    context.Step(10, kFrame);
    // Two frames are a quarter of the way to 8. The tween neither jumps to its end nor returns to
    // its start.
    EXPECT_FLOAT_EQ(target->localPosition().z, 2.0f);
    EXPECT_FALSE(completed);
    EXPECT_FALSE(tween.IsPlaying());
    EXPECT_FALSE(tween.IsComplete());
}

TEST_F(TweenTest, FollowsGameTimeUnlessToldToIgnoreTheTimeScale) {
    float scaled = 0.0f;
    float unscaled = 0.0f;
    Tween::Float([&] { return scaled; }, [&](float v) { scaled = v; }, 1.0f, 1.0f)
        .SetEase(Ease::Linear);
    Tween::Float([&] { return unscaled; }, [&](float v) { unscaled = v; }, 1.0f, 1.0f)
        .SetEase(Ease::Linear)
        .SetIgnoreTimeScale();
    engine::Time::SetTimeScale(0.5f);
    // Half a second of real time is 0.25 s of game time at scale 0.5. At scale 0 below, the first
    // tween stands still while the other finishes its full second.
    context.Step(4, kFrame);
    EXPECT_FLOAT_EQ(scaled, 0.25f);
    EXPECT_FLOAT_EQ(unscaled, 0.5f);
    engine::Time::SetTimeScale(0.0f);
    context.Step(4, kFrame);
    EXPECT_FLOAT_EQ(scaled, 0.25f);
    EXPECT_FLOAT_EQ(unscaled, 1.0f);
}

TEST_F(TweenTest, TweenStartedInACompletionCallbackBeginsNextFrame) {
    Transform* target = NewTransform();
    int frameOfSecond = 0;
    Tween::LocalMoveY(target, 1.0f, 0.0f).OnComplete([&] {
        Tween::LocalMoveY(target, 2.0f, 0.0f).OnComplete([&] {
            frameOfSecond = engine::Time::frameCount();
        });
    });
    context.Step(1, kFrame);
    // The second tween has no duration either, so had it joined the update that started it, y
    // would already be 2.
    EXPECT_EQ(target->localPosition().y, 1.0f);
    context.Step(1, kFrame);
    EXPECT_EQ(target->localPosition().y, 2.0f);
    EXPECT_EQ(frameOfSecond, 2);
}

TEST_F(TweenTest, CallbacksAreReleasedOnceATweenOrSequenceIsDone) {
    // Handles outlive their tweens; what the callbacks captured must not (a callback may even
    // hold its own handle).
    auto token = std::make_shared<int>(0);
    float value = 0.0f;
    Tween finishing = Tween::Float([&] { return value; }, [&](float v) { value = v; }, 1.0f, 0.25f)
                          .OnComplete([token] {});
    Tween killed = Tween::Float([token] { return 0.0f; }, [token](float) {}, 1.0f, 1.0f);
    engine::Sequence looping =
        engine::Sequence::Create()
            .InsertCallback(0.1f, [token] {})
            .Insert(0.0f, Tween::Float([token] { return 0.0f; }, [token](float) {}, 1.0f, 0.5f))
            .SetLoops(-1);
    context.Step(1, kFrame);
    // Proves that the callbacks do hold copies at this point; without it the final count of 1
    // could pass for the wrong reason.
    EXPECT_GT(token.use_count(), 1);
    killed.Kill();
    looping.Kill();
    // The first tween completes by itself at 0.25 s within these steps, while the other two were
    // killed, so both ways of ending are covered. The handles are still in scope when the count is
    // read.
    context.Step(2, kFrame);
    EXPECT_TRUE(finishing.IsComplete());
    EXPECT_EQ(token.use_count(), 1);
}

}  // namespace
