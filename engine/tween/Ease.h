#pragma once

namespace engine {

// Ease curves with the standard (Penner) formulas. Every curve maps 0 to 0 and 1 to 1 exactly;
// the Back curves overshoot (s = 1.70158) in between.
enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InExpo,
    OutExpo,
    InOutExpo,
    InBack,
    OutBack,
    InOutBack,
};

// The eased progress for `t` in [0, 1]; `t` outside is clamped first.
float EaseValue(Ease ease, float t);

}  // namespace engine
