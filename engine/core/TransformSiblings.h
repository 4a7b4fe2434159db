#pragma once

#include <cstddef>
#include <vector>

namespace engine {

class Transform;

// The ordered children of one transform, or the roots of a scene. Each member keeps its own
// index, so a removal finds its slot at once and leaves a hole there; the next read closes every
// hole in one pass. Removing any number of siblings, in any order, thus costs one pass over the
// list instead of one shift each. Reads and insertions at a given index cost a pass only while
// holes are open; appending costs constant time.
class TransformSiblings {
public:
    // Holes closed: what readers see, in sibling order.
    const std::vector<Transform*>& items() const;
    std::size_t size() const { return items_.size() - holes_; }
    bool empty() const { return size() == 0; }

    void Append(Transform* member);
    // Leaves a hole; a transform that is not a member is ignored.
    void Remove(Transform* member);
    // Moves a member to `index` (clamped to the list), keeping the others' order.
    void MoveTo(Transform* member, std::size_t index);
    std::size_t IndexOf(const Transform* member) const;

private:
    bool Holds(const Transform* member) const;
    void Compact() const;
    void Renumber(std::size_t from) const;

    // Holes are null entries; mutable because reading closes them.
    mutable std::vector<Transform*> items_;
    mutable std::size_t holes_ = 0;
};

}  // namespace engine
