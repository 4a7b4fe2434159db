#pragma once

#include "engine/core/Check.h"

#include <cstddef>
#include <vector>

namespace engine {

// The members of a per-frame pass (the runtime's live components, the animators, particle
// systems and audio sources): kept in the order they joined, where leaving leaves a hole that
// is closed once no walk is under way. Each member keeps its own slot number in its member
// `Slot` (-1 while not listed), so joining and leaving cost O(1); the list never owns a member.
//
// A walk may run code that changes the list. Its rules:
// - a member added during a walk is not visited by it; the next walk visits it;
// - a member removed during a walk is not visited after that, even if its turn had not come;
// - a member removed and added again during a walk goes to the end: that walk does not visit it;
// - walks may nest; holes are closed when the outermost walk ends, also if it ends in an
//   exception. Outside walks, holes are closed once they outnumber the members.
// Adding a member twice is a failed check. A walk costs O(slots), closing holes O(slots).
template <class T, int T::*Slot>
class LiveList {
public:
    void Add(T& member) {
        ENGINE_CHECK(!Contains(member), "LiveList: a member was added twice");
        member.*Slot = static_cast<int>(members_.size());
        members_.push_back(&member);
    }

    // Does nothing for a member that is not listed here (not yet added, or listed by a list that
    // has since gone).
    void Remove(T& member) {
        if (!Contains(member)) {
            return;
        }
        members_[static_cast<std::size_t>(member.*Slot)] = nullptr;
        member.*Slot = -1;
        ++holes_;
        if (walking_ == 0 && holes_ * 2 > members_.size()) {
            CloseHoles();
        }
    }

    bool Contains(const T& member) const {
        const int slot = member.*Slot;
        return slot >= 0 && static_cast<std::size_t>(slot) < members_.size() &&
               members_[static_cast<std::size_t>(slot)] == &member;
    }

    // Calls visit(member) for each member listed when the walk began and still listed when its
    // turn comes, in joining order.
    template <class Visit>
    void ForEach(Visit visit) {
        WalkScope scope(*this);
        const std::size_t count = members_.size();
        for (std::size_t i = 0; i < count; ++i) {
            if (T* member = members_[i]) {
                visit(*member);
            }
        }
    }

    std::size_t size() const { return members_.size() - holes_; }
    bool empty() const { return size() == 0; }

private:
    class WalkScope {
    public:
        explicit WalkScope(LiveList& list) : list_(list) { ++list_.walking_; }
        ~WalkScope() {
            if (--list_.walking_ == 0 && list_.holes_ > 0) {
                list_.CloseHoles();
            }
        }
        WalkScope(const WalkScope&) = delete;
        WalkScope& operator=(const WalkScope&) = delete;

    private:
        LiveList& list_;
    };

    void CloseHoles() {
        std::erase(members_, nullptr);
        for (std::size_t i = 0; i < members_.size(); ++i) {
            members_[i]->*Slot = static_cast<int>(i);
        }
        holes_ = 0;
    }

    std::vector<T*> members_;
    std::size_t holes_ = 0;
    int walking_ = 0;
};

}  // namespace engine
