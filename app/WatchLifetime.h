#pragma once

#include "app/WatchValue.h"

#include <cstddef>
#include <optional>

namespace app {

// How a trace reports a watched value from frame to frame. Until its target first shows up the
// watch reads as missing (it may be created later); from then on it reads as its value, until
// the target goes (object destroyed, component removed) or the value changes kind (a number
// that becomes a string): that frame reports it gone, once, and the watch ends. An empty value
// (an empty reference, no material) fits any kind.
class WatchLifetime {
public:
    enum class Report { Missing, Value, Gone, Ended };

    // The report for this frame's reading (none: the target is not there).
    Report Next(const std::optional<WatchValue>& reading);

private:
    static constexpr std::size_t kNoKind = static_cast<std::size_t>(-1);

    bool seen_ = false;
    bool ended_ = false;
    std::size_t kind_ = kNoKind;
};

}  // namespace app
