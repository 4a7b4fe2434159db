/*
 * Collects a session's frame times and turns them into a one-line summary. Add keeps running
 * totals and stores each work time; Format sorts a copy to pick out the median, 95th percentile
 * and worst.
 */
#include "app/FrameFigures.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace app {
namespace {

// The value below which `fraction` of the sorted values lie (nearest rank).
float Quantile(const std::vector<float>& sorted, double fraction) {
    // With 10 values, 0.5 gives rank 5 (index 4) and 0.95 gives rank 10 (index 9). The list must
    // not be empty, which Format ensures by returning early.
    const auto rank = static_cast<std::size_t>(std::ceil(fraction * sorted.size()));
    return sorted[std::clamp<std::size_t>(rank, 1, sorted.size()) - 1];
}

}  // namespace

void FrameFigures::Add(double frameSeconds, double workSeconds, int drawCalls) {
    seconds_ += frameSeconds;
    // At 60 frames a second the period is 16.7 ms, so a frame counts as late above 25 ms.
    if (frameSeconds > 1.5 * period_) {
        ++late_;
    }
    drawCalls_ = std::max(drawCalls_, drawCalls);
    work_.push_back(static_cast<float>(workSeconds));
}

std::string FrameFigures::Format() const {
    if (work_.empty()) {
        return {};
    }
    std::vector<float> sorted = work_;
    std::sort(sorted.begin(), sorted.end());
    const double rate = seconds_ > 0.0 ? static_cast<double>(sorted.size()) / seconds_ : 0.0;
    return fmt::format(
        "window: {} frame{} in {:.1f} s ({:.1f} fps); work per frame {:.1f} ms median, {:.1f} ms "
        "95th percentile, {:.1f} ms worst; {} frame{} late; up to {} draw calls",
        sorted.size(), sorted.size() == 1 ? "" : "s", seconds_, rate,
        1000.0 * Quantile(sorted, 0.5), 1000.0 * Quantile(sorted, 0.95), 1000.0 * sorted.back(),
        late_, late_ == 1 ? "" : "s", drawCalls_);
}

}  // namespace app
