#pragma once

namespace engine {

// Game time as the runtime advances it. Inside physics-step hooks, time() is the time of that
// step and deltaTime() the fixed step length; elsewhere the frame's.
class Time {
public:
    static float time() { return static_cast<float>(state_.time); }
    static double timeAsDouble() { return state_.time; }
    static float deltaTime() { return state_.deltaTime; }
    static float unscaledDeltaTime() { return state_.unscaledDeltaTime; }
    static float fixedDeltaTime() { return state_.fixedDeltaTime; }
    static void SetFixedDeltaTime(float seconds);
    static int frameCount() { return state_.frameCount; }
    static float timeScale() { return state_.timeScale; }
    static void SetTimeScale(float scale);
    static bool inFixedTimeStep() { return state_.inFixedTimeStep; }
    // Frames are never longer than this, so a stall cannot trigger a burst of physics steps.
    static float maximumDeltaTime() { return state_.maximumDeltaTime; }

private:
    friend class Runtime;
    struct State {
        double time = 0.0;
        float deltaTime = 0.0f;
        float unscaledDeltaTime = 0.0f;
        float fixedDeltaTime = 0.02f;
        float timeScale = 1.0f;
        float maximumDeltaTime = 1.0f / 3.0f;
        int frameCount = 0;
        bool inFixedTimeStep = false;
    };
    static State state_;
};

}  // namespace engine
