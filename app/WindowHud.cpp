/*
 * Sums frame times until half a second is reached, then turns the sums into the figures Draw
 * shows. The draw call count is simply the latest frame's.
 */
#include "app/WindowHud.h"

#include "app/HudStyle.h"
#include "app/StageScreens.h"

#include <fmt/format.h>

#include <iterator>

namespace app {
namespace {

constexpr double kAveragingSeconds = 0.5;

}  // namespace

void WindowHud::AddFrame(double frameSeconds, double workSeconds, int drawCalls) {
    sampleSeconds_ += frameSeconds;
    sampleWork_ += workSeconds;
    ++sampleFrames_;
    drawCalls_ = drawCalls;
    // At 60 frames a second this holds after about 30 frames. Both divisors are above zero here,
    // and the sums restart for the next sample.
    if (sampleSeconds_ >= kAveragingSeconds) {
        fps_ = sampleFrames_ / sampleSeconds_;
        workMs_ = 1000.0 * sampleWork_ / sampleFrames_;
        sampleSeconds_ = 0.0;
        sampleWork_ = 0.0;
        sampleFrames_ = 0;
    }
}

void WindowHud::Draw(bool paused) {
    const hud::Metrics m = hud::Current();
    if (debug_) {
        text_.clear();
        fmt::format_to(std::back_inserter(text_), "{:.0f} fps\n{:.1f} ms\n{} draw calls", fps_,
                       workMs_, drawCalls_);
        hud::Label({m.width - m.margin, m.margin}, m.line * 0.8f, text_, hud::kText,
                   engine::TextAnchor::LowerRight);
    }
    if (paused) {
        screens::DrawPaused();
    }
}

}  // namespace app
