#pragma once

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

#include <memory>

namespace testing_support {

// A tiny world for one test: a runtime stepped at a fixed frame time, an in-memory persistent
// store and a capture of the log. The console stays quiet unless a test fails to clean up.
class TestContext {
public:
    static constexpr float kFrame = 1.0f / 60.0f;

    TestContext();
    ~TestContext();

    engine::Runtime& runtime() { return *runtime_; }
    engine::LogCapture& log() { return *log_; }

    void Step(int frames = 1, float frameTime = kFrame);
    // Steps whole frames until at least `seconds` of game time have passed.
    void Simulate(float seconds, float frameTime = kFrame);

private:
    std::unique_ptr<engine::LogCapture> log_;
    std::unique_ptr<engine::Runtime> runtime_;
};

}  // namespace testing_support
