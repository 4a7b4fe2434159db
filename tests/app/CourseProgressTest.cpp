/*
 * Checks the share of a course that a runner has covered, from 0 at its start to 1 at the finish
 * line, measured along the path and not in a straight line. The tests build small scenes in code
 * and then call OfActiveScene(), so the path, the finish and the runner have to exist before that
 * call. The result keeps following the runner as it is moved or changes state. When a piece is
 * missing or the finish does not lie ahead, available() is false and Progress() is empty.
 */
#include "app/CourseProgress.h"

#include "engine/core/GameObject.h"
#include "engine/path/Path.h"
#include "game/runner/RunCharacterController.h"
#include "support/TestContext.h"
#include "support/TestCourse.h"

#include <gtest/gtest.h>

namespace {

using engine::Vec3;
using State = game::RunCharacterAnimationController::State;

engine::PathCreator* AddPath(const char* name, std::vector<Vec3> anchors) {
    auto* path = engine::GameObject::Create(name)->AddComponent<engine::PathCreator>();
    path->SetAnchors(std::move(anchors));
    return path;
}

engine::GameObject* AddFinish(const Vec3& at) {
    engine::GameObject* finish = engine::GameObject::Create("Finish");
    finish->SetTag("FinishPoint");
    finish->transform()->SetPosition(at);
    return finish;
}

class CourseProgressTest : public ::testing::Test {
protected:
    testing_support::TestContext context;
};

TEST_F(CourseProgressTest, RunsFromTheStartToTheFinishLineAlongTheCourse) {
    // A course that bends: 20 ahead, then a right-angle turn and 40 to the right.
    engine::PathCreator* path = AddPath("Course", {{0, 0, 0}, {0, 0, 20}, {40, 0, 20}});
    AddFinish({36, 1, 20});
    // A path elsewhere that passes far from the finish line is not the course.
    AddPath("Scenery", {{-50, 0, 0}, {-50, 0, 100}});
    auto* runner = testing_support::AddRunner<game::RunCharacterController>({0, 0, 4});
    const app::CourseProgress course = app::CourseProgress::OfActiveScene();
    ASSERT_TRUE(course.available());

    // Moves the runner and asks the same CourseProgress again. value() throws on an empty result,
    // so a lost bar fails the test instead of reading as 0.
    const auto at = [&](const Vec3& position) {
        runner->transform()->SetPosition(position);
        return course.Progress().value();
    };
    EXPECT_FLOAT_EQ(at({0, 0, 4}), 0.0f) << "at the start";
    EXPECT_FLOAT_EQ(at({0, 0, -3}), 0.0f) << "behind the start";
    // Half way along the course from the start to the finish line, round the bend.
    const float halfWay = (path->GetClosestDistanceAlongPath({0, 0, 4}) +
                           path->GetClosestDistanceAlongPath({36, 1, 20})) /
                          2.0f;
    // Measured on straight legs, the start lies at 4 and the finish at 20 + 36 = 56, so half way
    // is 30, which is 10 past the bend.
    const Vec3 middle = path->GetPointAtDistance(halfWay);
    EXPECT_GT(middle.x, 1.0f) << "the middle lies past the bend";
    EXPECT_NEAR(at(middle), 0.5f, 0.02f);
    // About (15 - 4) / (56 - 4), or 0.21.
    EXPECT_LT(at({0, 0, 15}), 0.5f) << "before the bend, less of the bar";
    EXPECT_NEAR(at({36, 0, 20}), 1.0f, 0.02f) << "on the finish line";
    EXPECT_FLOAT_EQ(at({40, 0, 20}), 1.0f) << "past it";

    // Put back well short of the line, so that the 1 below can come only from the Finish state and
    // not from the position.
    runner->transform()->SetPosition({0, 0, 10});
    runner->SetCurrentState(State::Finish);
    EXPECT_FLOAT_EQ(course.Progress().value(), 1.0f) << "a finished run is complete";
}

TEST(CourseProgress, WithoutARunnerAFinishOrACourseThereIsNoBar) {
    struct Case {
        const char* what;
        bool path;
        bool finish;
        bool runner;
        Vec3 finishAt;
    };
    // The first three rows each leave out one piece. The last has all of them, but its finish at z
    // = 1 lies behind the runner, which starts at z = 4.
    const Case cases[] = {
        {"no course", false, true, true, {0, 0, 30}},
        {"no finish line", true, false, true, {0, 0, 30}},
        {"no runner", true, true, false, {0, 0, 30}},
        {"the finish behind the start", true, true, true, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        // A context for each row, so that objects of the row before cannot stand in for the
        // missing piece.
        testing_support::TestContext stage;
        if (c.path) {
            AddPath("Course", {{0, 0, 0}, {0, 0, 40}});
        }
        if (c.finish) {
            AddFinish(c.finishAt);
        }
        if (c.runner) {
            testing_support::AddRunner<game::RunCharacterController>({0, 0, 4});
        }
        const app::CourseProgress course = app::CourseProgress::OfActiveScene();
        EXPECT_FALSE(course.available()) << c.what;
        EXPECT_FALSE(course.Progress()) << c.what;
    }
}

}  // namespace
