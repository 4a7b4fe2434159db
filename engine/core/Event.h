#pragma once

#include "engine/core/Object.h"

#include <array>
#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <typeinfo>
#include <vector>

namespace engine {

// A callable with an identity. Listeners bound to the same operation of the same object are
// equal, so a listener built anew removes the one registered earlier. Listeners made from a
// plain function object are equal only to their own copies.
template <class... Args>
class Listener {
public:
    template <class C>
    static Listener Bind(C* target, void (C::*method)(Args...)) {
        static_assert(sizeof(method) <= kKeySize, "member pointer too large for a listener key");
        Listener listener;
        listener.call_ = [target, method](Args... args) { (target->*method)(args...); };
        listener.target_ = target;
        listener.methodType_ = &typeid(method);
        std::memcpy(listener.methodKey_.data(), &method, sizeof(method));
        if constexpr (std::is_base_of_v<Object, C>) {
            listener.targetHandle_ = target->handle();
        }
        return listener;
    }

    template <class F>
    static Listener FromFunction(F&& function) {
        Listener listener;
        listener.call_ = std::forward<F>(function);
        listener.uniqueId_ = NextUniqueId();
        return listener;
    }

    // A listener whose target object was destroyed is skipped instead of called.
    bool IsCallable() const {
        return call_ && (!targetHandle_ || targetHandle_->object != nullptr);
    }
    void operator()(Args... args) const {
        if (IsCallable()) {
            call_(args...);
        }
    }

    bool operator==(const Listener& other) const {
        if (uniqueId_ != 0 || other.uniqueId_ != 0) {
            return uniqueId_ == other.uniqueId_;
        }
        return target_ == other.target_ && methodType_ && other.methodType_ &&
               *methodType_ == *other.methodType_ && methodKey_ == other.methodKey_;
    }

private:
    static constexpr std::size_t kKeySize = 2 * sizeof(void*);
    static std::uint64_t NextUniqueId() {
        static std::uint64_t next = 1;
        return next++;
    }

    std::function<void(Args...)> call_;
    const void* target_ = nullptr;
    const std::type_info* methodType_ = nullptr;
    std::array<unsigned char, kKeySize> methodKey_{};
    std::shared_ptr<ObjectHandle> targetHandle_;
    std::uint64_t uniqueId_ = 0;
};

// The engine's multicast event: listeners are called in registration order. Listeners added
// during an invocation wait for the next one; listeners removed during it are not called.
template <class... Args>
class Event {
public:
    using ListenerType = Listener<Args...>;

    void AddListener(ListenerType listener) {
        entries_.push_back(std::make_shared<Entry>(Entry{std::move(listener), true}));
    }

    // Removes the most recent registration equal to `listener`, if any.
    void RemoveListener(const ListenerType& listener) {
        for (std::size_t i = entries_.size(); i-- > 0;) {
            if (entries_[i]->live && entries_[i]->listener == listener) {
                if (invoking_ > 0) {
                    entries_[i]->live = false;
                    hasDeadEntries_ = true;
                } else {
                    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
                }
                return;
            }
        }
    }

    void Invoke(Args... args) {
        ++invoking_;
        const std::size_t count = entries_.size();
        for (std::size_t i = 0; i < count; ++i) {
            // Held while it runs: the listener may remove itself or add others.
            std::shared_ptr<Entry> entry = entries_[i];
            if (entry->live) {
                entry->listener(args...);
            }
        }
        if (--invoking_ == 0 && hasDeadEntries_) {
            std::erase_if(entries_, [](const auto& entry) { return !entry->live; });
            hasDeadEntries_ = false;
        }
    }

    std::size_t ListenerCount() const {
        std::size_t count = 0;
        for (const auto& entry : entries_) {
            count += entry->live ? 1 : 0;
        }
        return count;
    }

private:
    struct Entry {
        ListenerType listener;
        bool live;
    };
    std::vector<std::shared_ptr<Entry>> entries_;
    int invoking_ = 0;
    bool hasDeadEntries_ = false;
};

}  // namespace engine
