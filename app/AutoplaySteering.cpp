#include "app/AutoplaySteering.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace app {
namespace {

constexpr float kRunnerRadius = 0.3f;
// Kept between the runner and what it avoids, and from the road's edges.
constexpr float kClearance = 0.4f;
constexpr float kEdgeMargin = 0.6f;
constexpr float kCandidateStep = 0.25f;
// Kept inside a wanted thing's reach, so that it is taken for sure.
constexpr float kReachMargin = 0.3f;
constexpr float kBehind = -0.5f;
// Things nearer than this are passed before a sideways move ends: a move may not cross them.
constexpr float kSweepDepth = 2.5f;
// Avoided things nearer than this (units plus seconds at the runner's speed) must be cleared;
// sideways moves take a fraction of a second, so farther ones only tip the choice of lane.
constexpr float kDodgeMin = 2.0f;
constexpr float kDodgeTime = 0.8f;
// Seconds of look-ahead at the runner's speed, and its floor in units.
constexpr float kLookAheadTime = 2.2f;
constexpr float kMinLookAhead = 12.0f;
// Rise rate of a jump under the house gravity (0.4 g) and how far below a wanted thing's height
// the runner's feet may pass it.
constexpr float kJumpRiseRate = 3.92f;
constexpr float kJumpSlack = 0.5f;
constexpr float kAirborneHeight = 1.2f;

float Nearness(float z) {
    return 1.0f / (1.0f + std::max(z, 0.0f) / 6.0f);
}

float Cost(const PilotView& view, float candidate, float lookAhead) {
    const float dodgeHorizon = kDodgeMin + view.speed * kDodgeTime;
    const float centre = (view.roadLeft + view.roadRight) * 0.5f;
    float cost = 0.03f * std::abs(candidate) + 0.08f * std::abs(candidate - centre);
    const float low = std::min(0.0f, candidate);
    const float high = std::max(0.0f, candidate);
    for (int i = 0; i < view.count; ++i) {
        const PilotView::Thing& thing = view.things[i];
        if (thing.z > lookAhead) {
            continue;
        }
        const float gap = std::abs(thing.x - candidate);
        const float weight = Nearness(thing.z);
        if (thing.kind == PilotView::Thing::Kind::Wanted) {
            const float reach = thing.halfWidth - kReachMargin;
            if (thing.z >= kBehind && gap < reach) {
                // Passing through its middle is safest.
                cost -= (2.0f + 1.0f - gap / reach) * weight;
            }
            continue;
        }
        float keepOut = thing.halfWidth + kRunnerRadius + kClearance;
        if (thing.z < 0.0f) {
            // Just passed, it still reaches a runner that swerves back too soon.
            keepOut = std::sqrt(std::max(0.0f, keepOut * keepOut - thing.z * thing.z));
        }
        const bool crossed =
            thing.z < kSweepDepth && thing.x + keepOut > low && thing.x - keepOut < high;
        if (thing.z > dodgeHorizon) {
            // Far off: a lane clear of it is only a little better.
            cost += gap < keepOut ? 1.0f * weight : 0.0f;
        } else if (gap < keepOut || crossed) {
            cost += 100.0f * weight;
        } else if (gap < keepOut + 0.6f) {
            cost += 2.0f * weight;
        }
    }
    return cost;
}

bool JumpNow(const PilotView& view) {
    if (!view.canJump) {
        return false;
    }
    for (int i = 0; i < view.count; ++i) {
        const PilotView::Thing& thing = view.things[i];
        if (thing.kind != PilotView::Thing::Kind::Wanted || thing.height < kAirborneHeight ||
            std::abs(thing.x) > thing.halfWidth - kReachMargin || thing.z <= 0.0f) {
            continue;
        }
        const float lead = view.speed * (thing.height - kJumpSlack) / kJumpRiseRate;
        if (thing.z <= lead) {
            return true;
        }
    }
    return false;
}

}  // namespace

PilotDecision DecideSteering(const PilotView& view) {
    PilotDecision decision;
    if (!view.onRoad) {
        return decision;
    }
    const float lookAhead = std::max(kMinLookAhead, view.speed * kLookAheadTime);
    const float first = view.roadLeft + kEdgeMargin;
    const float last = view.roadRight - kEdgeMargin;
    float best = first <= last ? 0.0f : (view.roadLeft + view.roadRight) * 0.5f;
    if (first <= last) {
        float bestCost = std::numeric_limits<float>::infinity();
        // Staying put, then places from the left edge in fixed steps: the same view gives the
        // same order and so the same choice.
        const int steps = static_cast<int>((last - first) / kCandidateStep);
        for (int i = -1; i <= steps; ++i) {
            const float candidate = i < 0 ? 0.0f : first + kCandidateStep * i;
            const float cost = Cost(view, candidate, lookAhead);
            if (cost < bestCost - 1e-4f) {
                bestCost = cost;
                best = candidate;
            }
        }
    }
    decision.lateralOffset = best;
    decision.jump = JumpNow(view);
    return decision;
}

}  // namespace app
