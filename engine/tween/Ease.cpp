/*
 * Maps linear progress to eased progress with one closed formula per curve. EaseValue keeps no
 * state, so a result depends only on its two arguments. The ends are settled first, and the
 * formulas see only values strictly between 0 and 1, or a NaN, which comes back as NaN.
 */
#include "engine/tween/Ease.h"

#include "engine/math/Math.h"

#include <cmath>

namespace engine {
namespace {
constexpr float kBack = 1.70158f;
// The in-out back curve uses a larger overshoot so that each half overshoots by the same 10 %.
constexpr float kBackInOut = kBack * 1.525f;
}  // namespace

float EaseValue(Ease ease, float t) {
    // The ends are pinned because rounding in the Back and Expo formulas would miss them.
    if (t <= 0.0f) {
        return 0.0f;
    }
    if (t >= 1.0f) {
        return 1.0f;
    }
    const float halfPi = 0.5f * math::kPi;
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InSine:
            return 1.0f - std::cos(t * halfPi);
        case Ease::OutSine:
            return std::sin(t * halfPi);
        case Ease::InOutSine:
            return -(std::cos(math::kPi * t) - 1.0f) * 0.5f;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return 1.0f - (1.0f - t) * (1.0f - t);
        case Ease::InOutQuad: {
            if (t < 0.5f) {
                return 2.0f * t * t;
            }
            // The second half mirrors the first through u, which falls from 1 to 0: t = 0.75 gives
            // u = 0.5 and 1 - 0.125 = 0.875, while t = 0.25 gives 0.125.
            const float u = -2.0f * t + 2.0f;
            return 1.0f - u * u * 0.5f;
        }
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic: {
            const float u = 1.0f - t;
            return 1.0f - u * u * u;
        }
        case Ease::InOutCubic: {
            if (t < 0.5f) {
                return 4.0f * t * t * t;
            }
            const float u = -2.0f * t + 2.0f;
            return 1.0f - u * u * u * 0.5f;
        }
        case Ease::InExpo:
            // Near t = 0 this approaches 2^-10, about 0.001, not 0, so the pinned start makes a
            // tiny step. OutExpo has the same gap at its end.
            return std::exp2(10.0f * (t - 1.0f));
        case Ease::OutExpo:
            return 1.0f - std::exp2(-10.0f * t);
        case Ease::InOutExpo:
            // Both halves meet at 0.5: at t = 0.5 the second gives (2 - 1) * 0.5.
            return t < 0.5f ? std::exp2(20.0f * t - 10.0f) * 0.5f
                            : (2.0f - std::exp2(-20.0f * t + 10.0f)) * 0.5f;
        case Ease::InBack:
            // The bracket is negative while t is below kBack / (kBack + 1), about 0.63, so the
            // curve first dips below 0, to about -0.1 near t = 0.42.
            return t * t * ((kBack + 1.0f) * t - kBack);
        case Ease::OutBack: {
            // u runs from -1 to 0, which turns InBack around: the result passes 1 before settling,
            // for example about 1.088 at t = 0.5.
            const float u = t - 1.0f;
            return 1.0f + (kBack + 1.0f) * u * u * u + kBack * u * u;
        }
        case Ease::InOutBack: {
            if (t < 0.5f) {
                const float u = 2.0f * t;
                return u * u * ((kBackInOut + 1.0f) * u - kBackInOut) * 0.5f;
            }
            const float u = 2.0f * t - 2.0f;
            return (u * u * ((kBackInOut + 1.0f) * u + kBackInOut) + 2.0f) * 0.5f;
        }
    }
    // Reached only by a value outside the enumerators; it is treated as Linear.
    return t;
}

}  // namespace engine
