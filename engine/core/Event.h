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
// during an invocation wait for the next one; listeners removed during it are not called. A
// listener that throws ends that invocation; the event stays usable.
//
// Two ways to register: AddListener/RemoveListener, by listener equality (a listener built
// anew removes the one registered earlier), or Subscribe, which returns a Subscription that
// removes its listener when it goes, also when an exception unwinds the scope holding it.
template <class... Args>
class Event {
    struct Entry {
        Listener<Args...> listener;
        bool live;
    };

public:
    using ListenerType = Listener<Args...>;

    // Keeps one listener registered for its own lifetime: destroying it, Reset() or assigning
    // over it removes the listener. It holds the registration, not the event, so it may outlive
    // the event. Movable, not copyable.
    class Subscription {
    public:
        Subscription() = default;
        Subscription(Subscription&& other) noexcept = default;
        Subscription& operator=(Subscription&& other) noexcept {
            if (this != &other) {
                Reset();
                entry_ = std::move(other.entry_);
            }
            return *this;
        }
        Subscription(const Subscription&) = delete;
        Subscription& operator=(const Subscription&) = delete;
        ~Subscription() { Reset(); }

        void Reset() {
            if (std::shared_ptr<Entry> entry = entry_.lock()) {
                entry->live = false;
            }
            entry_.reset();
        }
        // Registered, and not since removed through RemoveListener.
        bool active() const {
            std::shared_ptr<Entry> entry = entry_.lock();
            return entry && entry->live;
        }

    private:
        friend class Event;
        explicit Subscription(std::weak_ptr<Entry> entry) : entry_(std::move(entry)) {}

        std::weak_ptr<Entry> entry_;
    };

    void AddListener(ListenerType listener) {
        // Registrations ended by a Subscription are only marked; drop them here and after each
        // invocation, so subscribing again and again does not grow the list.
        if (invoking_ == 0) {
            DropEnded();
        }
        entries_.push_back(std::make_shared<Entry>(Entry{std::move(listener), true}));
    }

    [[nodiscard]] Subscription Subscribe(ListenerType listener) {
        AddListener(std::move(listener));
        return Subscription(entries_.back());
    }

    // Removes the most recent registration equal to `listener`, if any.
    void RemoveListener(const ListenerType& listener) {
        for (std::size_t i = entries_.size(); i-- > 0;) {
            if (entries_[i]->live && entries_[i]->listener == listener) {
                entries_[i]->live = false;
                if (invoking_ == 0) {
                    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
                }
                return;
            }
        }
    }

    void Invoke(Args... args) {
        InvokeScope scope(*this);
        const std::size_t count = entries_.size();
        for (std::size_t i = 0; i < count; ++i) {
            // Held while it runs: the listener may remove itself or add others.
            std::shared_ptr<Entry> entry = entries_[i];
            if (entry->live) {
                entry->listener(args...);
            }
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
    class InvokeScope {
    public:
        explicit InvokeScope(Event& event) : event_(event) { ++event_.invoking_; }
        ~InvokeScope() {
            if (--event_.invoking_ == 0) {
                event_.DropEnded();
            }
        }
        InvokeScope(const InvokeScope&) = delete;
        InvokeScope& operator=(const InvokeScope&) = delete;

    private:
        Event& event_;
    };

    void DropEnded() {
        std::erase_if(entries_, [](const auto& entry) { return !entry->live; });
    }

    std::vector<std::shared_ptr<Entry>> entries_;
    int invoking_ = 0;
};

}  // namespace engine
