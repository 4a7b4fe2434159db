/*
 * Runs sequences through simulated frames and checks which callbacks fire, in which frame and in
 * what order, and where inserted tweens leave their values. Callbacks write labels, usually
 * stamped with the frame number, and the whole list is compared, so a missing, doubled or
 * misplaced call shows up. Many tests step by 0.125 s, which is exact in binary, so 0.5 s falls in
 * frame 4 without rounding. Items have to be added before the first step, since a sequence refuses
 * them once it has begun.
 */
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tween.h"
#include "support/Recorder.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

using engine::Ease;
using engine::GameObject;
using engine::Sequence;
using engine::Tween;
using testing_support::Journal;
using testing_support::TestContext;
using Entries = std::vector<std::string>;

namespace {

class SequenceTest : public ::testing::Test {
protected:
    // Records "<label>@<frame>".
    std::function<void()> Note(std::string label) {
        // The label is copied, but the journal is reached through the fixture, so the callback
        // must not outlive the test. The frame number is read when the callback runs, not when
        // Note is called.
        return [this, label] {
            journal.Add(label + "@" + std::to_string(engine::Time::frameCount()));
        };
    }

    TestContext context;
    Journal journal;
};

TEST_F(SequenceTest, CallbacksFireOnceInTheFrameTheirTimeIsReached) {
    Sequence sequence = Sequence::Create()
                            .InsertCallback(3.0f, Note("late"))
                            .InsertCallback(0.1f, Note("early"))
                            .InsertCallback(0.0f, Note("zero"))
                            .OnComplete(Note("done"));
    // The length is the latest time, not that of the item added last, which sits at 0.
    EXPECT_FLOAT_EQ(sequence.Length(), 3.0f);
    // The clock reads one frame (1/60 s) at the first update: 0.1 s is reached in frame 6 and
    // 3 s in frame 180.
    context.Simulate(4.0f);
    EXPECT_EQ(journal.entries(), (Entries{"zero@1", "early@6", "late@180", "done@180"}));
    EXPECT_TRUE(sequence.IsComplete());
    EXPECT_FALSE(sequence.IsPlaying());
}

TEST_F(SequenceTest, ItemsDueInOneUpdateRunByTimeThenInsertionOrder) {
    Sequence::Create()
        .InsertCallback(0.05f, Note("b"))
        .InsertCallback(0.02f, Note("a"))
        .InsertCallback(0.05f, Note("c"))
        .InsertCallback(0.0f, Note("z"))
        .InsertCallback(0.2f, Note("later"));
    // A single step of 0.1 s passes 0, 0.02 and both items at 0.05, but not 0.2. "b" precedes "c"
    // only because it was inserted first.
    context.Step(1, 0.1f);
    EXPECT_EQ(journal.entries(), (Entries{"z@1", "a@1", "b@1", "c@1"}));
}

TEST_F(SequenceTest, LoopsFireEveryItemOncePerRepetitionInOrder) {
    Sequence sequence = Sequence::Create()
                            .InsertCallback(0.0f, Note("a"))
                            .InsertCallback(0.25f, Note("b"))
                            .InsertCallback(0.5f, Note("c"))
                            .SetLoops(3)
                            .OnComplete(Note("done"));
    // Three repetitions of 0.5 s end at 1.5 s, which is frame 12. The four frames after it would
    // expose a fourth repetition or a second completion.
    context.Step(16, 0.125f);
    // The end callback and the next repetition's callback at 0 share a frame, in that order.
    EXPECT_EQ(journal.entries(), (Entries{"a@1", "b@2", "c@4", "a@4", "b@6", "c@8", "a@8", "b@10",
                                          "c@12", "done@12"}));
    EXPECT_EQ(sequence.CompletedLoops(), 3);
}

TEST(SequenceLoopTest, InfiniteLoopsNeitherDropNorDoubleItemsAtTheBoundary) {
    // Frame times that land on, just past and far past the repetition boundary.
    for (float frame : {1.0f / 60.0f, 0.125f, 0.3f}) {
        SCOPED_TRACE(frame);
        TestContext local;
        std::string order;
        Sequence sequence = Sequence::Create()
                                .InsertCallback(0.0f, [&] { order += 'a'; })
                                .InsertCallback(0.25f, [&] { order += 'b'; })
                                .InsertCallback(0.5f, [&] { order += 'c'; })
                                .SetLoops(-1);
        local.Step(40, frame);
        const double elapsed = 40.0 * static_cast<double>(frame);
        // Frames of 0.125 s give 5 s and so 10 repetitions. The small addition keeps a quotient
        // that rounding left just below a whole number from losing one.
        const auto repetitions = static_cast<std::size_t>(std::floor(elapsed / 0.5 + 1e-6));
        // The repetition still running may already have added its own 'a' or 'b', so the text can
        // be longer than the finished repetitions account for. Only 'c', at the very end of a
        // repetition, can be counted exactly.
        ASSERT_GE(order.size(), 3 * repetitions);
        for (std::size_t i = 0; i < order.size(); ++i) {
            EXPECT_EQ(order[i], "abc"[i % 3]) << order;
        }
        EXPECT_EQ(std::count(order.begin(), order.end(), 'c'), static_cast<long>(repetitions));
        EXPECT_EQ(sequence.CompletedLoops(), static_cast<int>(repetitions));
        EXPECT_TRUE(sequence.IsPlaying());
    }
}

TEST_F(SequenceTest, InsertedTweenReadsItsStartWhenTheClockReachesIt) {
    engine::Transform* target = GameObject::Create("target")->transform();
    Sequence::Create()
        .InsertCallback(0.25f, [&] { target->SetLocalPosition(engine::Vec3(0.0f, 1.0f, 0.0f)); })
        .Insert(0.5f, Tween::LocalMoveY(target, 2.0f, 0.5f).SetEase(Ease::Linear));
    // At 0.375 s the callback has raised y to 1 and the tween has not begun. At 0.75 s the tween
    // is halfway from 1 to 2, hence 1.5; a start read at creation would have been 0 and given 1.
    context.Step(3, 0.125f);
    EXPECT_EQ(target->localPosition().y, 1.0f);
    context.Step(3, 0.125f);
    EXPECT_FLOAT_EQ(target->localPosition().y, 1.5f);
    context.Step(2, 0.125f);
    EXPECT_EQ(target->localPosition().y, 2.0f);
}

TEST_F(SequenceTest, EachRepetitionReplaysTheSameMotion) {
    engine::Transform* target = GameObject::Create("target")->transform();
    Tween rise = Tween::LocalMoveY(target, 2.0f, 0.5f).SetEase(Ease::Linear);
    // The second repetition has to reuse the start of the first. Read afresh, it would be 2, the
    // end value, and the target would stand still.
    Sequence::Create().Insert(0.0f, rise).SetLoops(2);
    std::vector<float> heights;
    for (int frame = 0; frame < 8; ++frame) {
        context.Step(1, 0.125f);
        heights.push_back(target->localPosition().y);
    }
    // Frame 4 lands exactly on the boundary, which is also time 0 of the second repetition.
    EXPECT_EQ(heights, (std::vector<float>{0.5f, 1.0f, 1.5f, 0.0f, 0.5f, 1.0f, 1.5f, 2.0f}));
    EXPECT_TRUE(rise.IsComplete());
}

TEST_F(SequenceTest, KillStopsCallbacksTweensAndCompletion) {
    engine::Transform* target = GameObject::Create("target")->transform();
    Tween move = Tween::LocalMoveX(target, 4.0f, 1.0f).SetEase(Ease::Linear);
    Sequence sequence = Sequence::Create()
                            .Insert(0.0f, move)
                            .InsertCallback(0.5f, Note("half"))
                            .OnComplete(Note("done"));
    // After 0.25 s of a 1 s move to 4, x is 1. Killing the sequence must stop the inserted tween
    // as well and leave x there, neither reset nor moved to the end.
    context.Step(2, 0.125f);
    sequence.Kill();
    context.Step(10, 0.125f);
    EXPECT_TRUE(journal.entries().empty());
    EXPECT_FLOAT_EQ(target->localPosition().x, 1.0f);
    EXPECT_FALSE(move.IsPlaying());
    EXPECT_FALSE(sequence.IsPlaying());
}

TEST_F(SequenceTest, ATweenWhoseTargetIsDestroyedStopsWhileTheSequenceGoesOn) {
    GameObject* doomed = GameObject::Create("doomed");
    Tween move = Tween::LocalMoveX(doomed->transform(), 4.0f, 1.0f).OnComplete(Note("moved"));
    Sequence sequence = Sequence::Create()
                            .Insert(0.0f, move)
                            .InsertCallback(0.5f, Note("half"))
                            .InsertCallback(1.0f, Note("end"))
                            .SetLoops(2)
                            .OnComplete(Note("done"));
    // The target goes after 0.25 s, in the middle of its move. The sequence keeps its full 1 s
    // length and still repeats, so "end" comes in frames 8 and 16, while "moved" is never written.
    context.Step(2, 0.125f);
    engine::Destroy(doomed);
    context.Step(16, 0.125f);
    EXPECT_EQ(journal.entries(), (Entries{"half@4", "end@8", "half@12", "end@16", "done@16"}));
    EXPECT_FALSE(move.IsPlaying());
    EXPECT_FALSE(move.IsComplete());
    EXPECT_TRUE(sequence.IsComplete());
}

TEST_F(SequenceTest, ACallbackKillingItsSequenceStopsTheRestOfThatUpdate) {
    // The handle is created on its own first because the callback captures it by reference in
    // order to kill it.
    Sequence sequence = Sequence::Create();
    sequence.InsertCallback(0.1f, [&] {
        journal.Add("first");
        sequence.Kill();
    });
    // Due at the same time as the first callback and inserted after it, so it would run next in
    // the same update if the kill took effect only from the following frame.
    sequence.InsertCallback(0.1f, Note("second"));
    context.Step(3, 0.125f);
    EXPECT_EQ(journal.entries(), (Entries{"first"}));
}

TEST_F(SequenceTest, StopsSilentlyWhenItsOwnerIsDestroyed) {
    GameObject* owner = GameObject::Create("owner");
    Sequence sequence = Sequence::Create(owner)
                            .InsertCallback(0.0f, Note("start"))
                            .InsertCallback(1.0f, Note("end"))
                            .OnComplete(Note("done"));
    context.Step(2, 0.125f);
    // Losing the owner ends the sequence like a kill, not like a completion: "end" and "done" stay
    // unwritten and IsComplete remains false.
    engine::Destroy(owner);
    context.Step(10, 0.125f);
    EXPECT_EQ(journal.entries(), (Entries{"start@1"}));
    EXPECT_FALSE(sequence.IsPlaying());
    EXPECT_FALSE(sequence.IsComplete());
}

TEST_F(SequenceTest, AppendPlacesItemsAtTheCurrentEnd) {
    float value = 0.0f;
    Sequence sequence =
        Sequence::Create()
            .AppendInterval(0.25f)
            .Append(Tween::Float([&] { return value; }, [&](float v) { value = v; }, 1.0f, 0.5f))
            .AppendCallback(Note("after"));
    // The interval fills 0 to 0.25 and the tween 0.25 to 0.75, so the callback lands at 0.75 s,
    // which is frame 6. The tween has written its exact end value by then.
    EXPECT_FLOAT_EQ(sequence.Length(), 0.75f);
    context.Step(6, 0.125f);
    EXPECT_EQ(journal.entries(), (Entries{"after@6"}));
    EXPECT_EQ(value, 1.0f);
}

TEST_F(SequenceTest, AdditionsAfterTheFirstUpdateAreRefused) {
    Sequence sequence = Sequence::Create().InsertCallback(1.0f, Note("planned"));
    context.Step(1, 0.125f);
    // The clock stands at 0.125 s, so 0.5 s is still ahead: the call is refused because the
    // sequence has begun, not because the time has passed.
    sequence.InsertCallback(0.5f, Note("late"));
    EXPECT_TRUE(
        context.log().Contains("Sequence: InsertCallback after the sequence began is ignored"));
    context.Step(10, 0.125f);
    EXPECT_EQ(journal.entries(), (Entries{"planned@8"}));
}

}  // namespace
