/*
 * Keeps siblings in order while each member stores its own slot number. Append and Remove work on
 * raw slots and may leave nulls in between; items, IndexOf and MoveTo call Compact first, so they
 * see positions without holes. Whatever shifts members must renumber them, since Holds relies on
 * the stored number.
 */
#include "engine/core/TransformSiblings.h"

#include "engine/core/Transform.h"

#include <algorithm>

namespace engine {

const std::vector<Transform*>& TransformSiblings::items() const {
    Compact();
    return items_;
}

void TransformSiblings::Append(Transform* member) {
    member->siblingIndex_ = items_.size();
    items_.push_back(member);
}

bool TransformSiblings::Holds(const Transform* member) const {
    // A removed member keeps its old number, so the slot itself must be compared as well.
    return member->siblingIndex_ < items_.size() && items_[member->siblingIndex_] == member;
}

void TransformSiblings::Remove(Transform* member) {
    if (!Holds(member)) {
        return;
    }
    items_[member->siblingIndex_] = nullptr;
    ++holes_;
    // Newest-first removal (a scene's teardown) leaves its holes at the end: closed at once.
    while (!items_.empty() && items_.back() == nullptr) {
        items_.pop_back();
        --holes_;
    }
}

void TransformSiblings::MoveTo(Transform* member, std::size_t index) {
    Compact();
    if (!Holds(member)) {
        return;
    }
    const std::size_t from = member->siblingIndex_;
    // Holds has just found the member, so the list is not empty and size() - 1 cannot wrap.
    const std::size_t to = std::min(index, items_.size() - 1);
    const auto at = items_.begin();
    if (from < to) {
        // Moving B from 1 to 3 in A B C D gives A C D B; slots before the lower of the two indices
        // keep their numbers.
        std::rotate(at + static_cast<std::ptrdiff_t>(from),
                    at + static_cast<std::ptrdiff_t>(from) + 1,
                    at + static_cast<std::ptrdiff_t>(to) + 1);
    } else {
        std::rotate(at + static_cast<std::ptrdiff_t>(to), at + static_cast<std::ptrdiff_t>(from),
                    at + static_cast<std::ptrdiff_t>(from) + 1);
    }
    Renumber(std::min(from, to));
}

std::size_t TransformSiblings::IndexOf(const Transform* member) const {
    Compact();
    return Holds(member) ? member->siblingIndex_ : items_.size();
}

void TransformSiblings::Compact() const {
    if (holes_ == 0) {
        return;
    }
    // Members before the first hole do not shift: A, null, C, null, E becomes A, C, E, renumbered
    // from slot 1.
    const auto first = std::find(items_.begin(), items_.end(), nullptr);
    const std::size_t from = static_cast<std::size_t>(first - items_.begin());
    items_.erase(std::remove(first, items_.end(), nullptr), items_.end());
    holes_ = 0;
    Renumber(from);
}

void TransformSiblings::Renumber(std::size_t from) const {
    for (std::size_t i = from; i < items_.size(); ++i) {
        items_[i]->siblingIndex_ = i;
    }
}

}  // namespace engine
