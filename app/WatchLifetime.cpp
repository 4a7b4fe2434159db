/*
 * Judges each frame's reading against what earlier readings showed; call Next once per frame, as
 * it advances the state.
 */
#include "app/WatchLifetime.h"

namespace app {

WatchLifetime::Report WatchLifetime::Next(const std::optional<WatchValue>& reading) {
    if (ended_) {
        return Report::Ended;
    }
    if (!reading) {
        // A target never seen keeps the watch waiting.
        ended_ = seen_;
        return seen_ ? Report::Gone : Report::Missing;
    }
    seen_ = true;
    if (reading->empty()) {
        return Report::Value;
    }
    const std::size_t kind = reading->data.index();
    if (kind_ != kNoKind && kind != kind_) {
        ended_ = true;
        return Report::Gone;
    }
    kind_ = kind;
    return Report::Value;
}

}  // namespace app
