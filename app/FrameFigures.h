#pragma once

#include <string>
#include <vector>

namespace app {

// The window's frames over a whole session, for the line a played session ends with: the rate
// the frames came at, how long their work took (median, 95th percentile, worst), how many came
// late and the most draw calls one took. The debug overlay (F3) shows the same figures averaged
// over half a second; these make them reproducible from a command. Keeps one float per frame.
class FrameFigures {
public:
    // `periodSeconds`: the frame period the loop is paced to; a frame more than half a period
    // longer than it missed its slot.
    explicit FrameFigures(double periodSeconds) : period_(periodSeconds) {}

    // One frame: its length (start to start), the part spent working and the draw calls it took.
    void Add(double frameSeconds, double workSeconds, int drawCalls);

    int frames() const { return static_cast<int>(work_.size()); }
    // "window: 5400 frames in 90.0 s (60.0 fps); work per frame 3.1 ms median, 5.2 ms 95th
    // percentile, 9.8 ms worst; 2 frames late; up to 41 draw calls"; empty before any frame.
    std::string Format() const;

private:
    double period_;
    double seconds_ = 0.0;
    int late_ = 0;
    int drawCalls_ = 0;
    std::vector<float> work_;
};

}  // namespace app
