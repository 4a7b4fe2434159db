/*
 * Plays callbacks and tweens from one time-ordered list. The Sequence handle edits a shared
 * SequenceState, which Create registers with the TweenModule; the list can be changed only until
 * the first Advance that passes the owner check. Advance adds the frame's time and lets RunUpTo
 * move the tweens already started and start the items now due. next_ separates the two groups, and
 * Rewind sets it back to 0 for another loop.
 */
#include "engine/tween/Sequence.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/tween/TweenModule.h"
#include "engine/tween/TweenState.h"

#include <algorithm>
#include <utility>

namespace engine {
namespace tween_detail {

void SequenceState::Insert(Item item) {
    const float time = item.time;
    // The length reaches to the latest end of any item: a 0.5 second tween inserted at 2 makes it
    // at least 2.5. A callback adds no duration.
    length = std::max(length, time + (item.tween ? item.tween->duration : 0.0f));
    // upper_bound places the item behind those with an equal time, so items at the same time run
    // in the order they were inserted.
    auto at = std::upper_bound(items.begin(), items.end(), time,
                               [](float t, const Item& other) { return t < other.time; });
    items.insert(at, std::move(item));
}

void SequenceState::Release() {
    Playable::Release();
    for (Item& item : items) {
        if (item.tween) {
            item.tween->Release();
        }
    }
    items.clear();
}

// The items stay in the list, because a callback may call this while RunUpTo still holds a
// reference to one of them.
void SequenceState::Kill() {
    Playable::Kill();
    for (Item& item : items) {
        if (item.tween) {
            item.tween->Kill();
        }
    }
}

// Returns false once the sequence is finished or killed. A long frame can cover several loops:
// with length 2, endless loops and a step of 5, two full passes run and the third is played up to
// 1.
bool SequenceState::Advance(float deltaTime) {
    if (!CheckOwner()) {
        Kill();
        return false;
    }
    begun = true;
    elapsed_ += static_cast<double>(deltaTime);
    while (elapsed_ >= static_cast<double>(length)) {
        // The pass is played to its exact end before it counts, so items placed at `length` still
        // run.
        if (!RunUpTo(length)) {
            return false;
        }
        ++completedLoops;
        if (loops >= 0 && completedLoops >= loops) {
            // Set before the callback runs, so IsComplete() is already true inside it.
            complete = true;
            if (onComplete) {
                onComplete();
            }
            return false;
        }
        Rewind();
        // An empty looping sequence completes one repetition per update rather than spinning.
        if (length <= 0.0f) {
            elapsed_ = 0.0;
            return true;
        }
        elapsed_ -= static_cast<double>(length);
    }
    return RunUpTo(static_cast<float>(elapsed_));
}

// Moves started tweens first, then starts due items in list order. Either step may run code that
// kills the sequence, so `killed` is checked after each one and false stops the update.
bool SequenceState::RunUpTo(float time) {
    for (std::size_t i = 0; i < next_; ++i) {
        Item& item = items[i];
        // A tween that was no longer alive when its time came was passed over without Begin, so
        // `begun` is tested here too.
        if (item.tween && item.tween->begun && item.tween->Alive()) {
            item.tween->AdvanceTo(time - item.time);
            if (killed) {
                return false;
            }
        }
    }
    while (next_ < items.size() && items[next_].time <= time) {
        // next_ moves on before the item runs, so an item is started once per pass.
        Item& item = items[next_++];
        if (item.callback) {
            item.callback();
        } else if (item.tween->Alive()) {
            item.tween->Begin();
            // A tween due at 1.0 in an update that reaches 1.25 starts 0.25 in, so late frames do
            // not shift the timeline.
            item.tween->AdvanceTo(time - item.time);
        }
        if (killed) {
            return false;
        }
    }
    return true;
}

void SequenceState::Rewind() {
    next_ = 0;
    for (Item& item : items) {
        if (item.tween && item.tween->complete) {
            item.tween->Rewind();
        }
    }
}

}  // namespace tween_detail

Sequence Sequence::Create(Object* owner) {
    Sequence sequence;
    sequence.state_ = std::make_shared<tween_detail::SequenceState>();
    if (owner) {
        sequence.state_->BindOwner(owner);
    }
    Runtime::Current().Module<TweenModule>().Add(sequence.state_);
    return sequence;
}

// Edits must stop once playing starts, because an insertion could shift the items that next_
// counts as started. A handle without state is refused silently.
bool Sequence::Editable(const char* what) const {
    if (!state_) {
        return false;
    }
    if (state_->begun) {
        Log::Warning(Log::Compose("Sequence: {0} after the sequence began is ignored", what));
        return false;
    }
    return true;
}

Sequence& Sequence::InsertCallback(float time, std::function<void()> callback) {
    // An empty callback is refused, since RunUpTo takes an item without a callback to be a tween.
    if (Editable("InsertCallback") && callback) {
        state_->Insert({std::max(0.0f, time), std::move(callback), nullptr});
    }
    return *this;
}

Sequence& Sequence::Insert(float time, const Tween& tween) {
    if (!Editable("Insert") || !tween.state_) {
        return *this;
    }
    tween_detail::TweenState& state = *tween.state_;
    if (state.begun || state.startRead || state.nested) {
        Log::Warning("Sequence: a tween that already began or is in a sequence is ignored");
        return *this;
    }
    // Marks the tween as taken, so inserting it a second time, here or in another sequence, is
    // refused.
    state.nested = true;
    state_->Insert({std::max(0.0f, time), nullptr, tween.state_});
    return *this;
}

Sequence& Sequence::Append(const Tween& tween) {
    // The state must be tested before its length is read; Insert makes the remaining checks.
    if (state_) {
        Insert(state_->length, tween);
    }
    return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> callback) {
    if (state_) {
        InsertCallback(state_->length, std::move(callback));
    }
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
    if (Editable("AppendInterval")) {
        state_->AppendInterval(std::max(0.0f, seconds));
    }
    return *this;
}

Sequence& Sequence::SetLoops(int loops) {
    if (state_) {
        // Any negative count becomes -1, endless, and 0 becomes 1. Lowering the count during play
        // takes effect at the end of the current pass.
        state_->loops = loops < 0 ? -1 : std::max(1, loops);
    }
    return *this;
}

Sequence& Sequence::SetOwner(Object* owner) {
    // A null owner is ignored and does not remove an earlier one.
    if (state_ && owner) {
        state_->BindOwner(owner);
    }
    return *this;
}

Sequence& Sequence::SetIgnoreTimeScale(bool ignore) {
    if (state_) {
        state_->ignoreTimeScale = ignore;
    }
    return *this;
}

Sequence& Sequence::OnComplete(std::function<void()> callback) {
    if (state_) {
        state_->onComplete = std::move(callback);
    }
    return *this;
}

void Sequence::Kill() {
    if (state_) {
        state_->Kill();
    }
}

bool Sequence::IsPlaying() const {
    // Asking for the owner here gives false as soon as that check fails, without waiting for the
    // next Advance to kill the sequence.
    return state_ && state_->Alive() && state_->CheckOwner();
}

bool Sequence::IsComplete() const {
    return state_ && state_->complete;
}

float Sequence::Length() const {
    return state_ ? state_->length : 0.0f;
}

int Sequence::CompletedLoops() const {
    return state_ ? state_->completedLoops : 0;
}

}  // namespace engine
