/*
 * Sets up the process-wide state a test's world needs, then steps its runtime, and undoes the
 * setup in reverse order.
 */
#include "support/TestContext.h"

#include "engine/core/Time.h"
#include "engine/render/Screen.h"
#include "engine/store/PersistentStore.h"

namespace testing_support {

TestContext::TestContext() {
    engine::Log::SetConsoleEnabled(false);
    log_ = std::make_unique<engine::LogCapture>();
    engine::PersistentStore::SetCurrent(engine::PersistentStore::InMemory());
    // The screen is process-wide; each test starts from the headless default.
    engine::Screen::Reset();
    runtime_ = std::make_unique<engine::Runtime>();
}

TestContext::~TestContext() {
    // The runtime goes first, so that whatever its teardown logs or stores still finds the capture
    // and the store in place.
    runtime_.reset();
    engine::PersistentStore::SetCurrent(nullptr);
    log_.reset();
    engine::Log::SetConsoleEnabled(true);
}

void TestContext::Step(int frames, float frameTime) {
    for (int i = 0; i < frames; ++i) {
        runtime_->Frame(frameTime);
    }
}

void TestContext::Simulate(float seconds, float frameTime) {
    // The margin absorbs rounding: for one second from zero, a clock at 0.9999995 ends the loop
    // instead of costing an extra frame.
    const double end = engine::Time::timeAsDouble() + seconds - 1e-6;
    while (engine::Time::timeAsDouble() < end) {
        runtime_->Frame(frameTime);
    }
}

}  // namespace testing_support
