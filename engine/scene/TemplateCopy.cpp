/*
 * Appends a renumbered duplicate of a planned object tree to the same plan and later redirects
 * resolved references into it. The tree is measured first, so a refused copy leaves the plan
 * untouched. Copying only records on each reference where it was written and which ranges moved;
 * FollowCopies replays those records once the reference has an object index.
 */
#include "engine/scene/TemplateCopy.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace engine {
namespace {

// The tree's objects follow its root, each after its parent: the tree ends at the first object
// whose parent lies before the root. Also how many levels it holds below the root.
std::pair<int, int> TreeSizeAndHeight(const StagePlan& plan, int root) {
    // Depth by offset from the root. With root 4 and following parents 4, 5, 4, the depths are 0,
    // 1, 2, 1: size 4, height 2.
    std::vector<int> depths{0};
    int height = 0;
    const int end = static_cast<int>(plan.objects.size());
    for (int index = root + 1; index < end; ++index) {
        const int parent = plan.objects[static_cast<std::size_t>(index)].parent;
        if (parent < root) {
            break;
        }
        depths.push_back(depths[static_cast<std::size_t>(parent - root)] + 1);
        height = std::max(height, depths.back());
    }
    return {static_cast<int>(depths.size()), height};
}

void MarkCopied(PlannedValue& value, int writtenIn, const TreeCopy& copy) {
    for (PlannedValue& element : value.elements) {
        MarkCopied(element, writtenIn, copy);
    }
    if (value.reference) {
        // Only the first copy records the tree; a copy of a copy must keep the place of writing.
        if (value.reference->copies.empty()) {
            value.reference->writtenIn = writtenIn;
        }
        value.reference->copies.push_back(copy);
    }
}

}  // namespace

int CopyPlannedTree(StagePlan& plan, int source, int parent, int tree, const std::string& name,
                    int depth, const CopyLimits& limits) {
    const auto [count, height] = TreeSizeAndHeight(plan, source);
    if (plan.objects.size() + static_cast<std::size_t>(count) > limits.objects ||
        depth + height >= limits.depth) {
        return -1;
    }
    const int base = static_cast<int>(plan.objects.size());
    const TreeCopy copy{source, count, base};
    plan.objects.reserve(plan.objects.size() + static_cast<std::size_t>(count));
    for (int offset = 0; offset < count; ++offset) {
        // Taken by value, so the source object keeps its own indices, name and path.
        PlannedObject object =
            plan.objects[static_cast<std::size_t>(source) + static_cast<std::size_t>(offset)];
        const int writtenIn = object.tree;
        object.tree = tree;
        for (int& child : object.children) {
            child = base + (child - source);
        }
        if (offset == 0) {
            object.name = name;
            object.parent = parent;
        } else {
            object.parent = base + (object.parent - source);
        }
        // The parent's path is already final here, because parents precede their children in the
        // tree.
        object.path =
            object.parent >= 0
                ? plan.objects[static_cast<std::size_t>(object.parent)].path + "/" + object.name
                : object.name;
        for (PlannedComponent& component : object.components) {
            for (PlannedField& field : component.fields) {
                MarkCopied(field.value, writtenIn, copy);
            }
        }
        plan.objects.push_back(std::move(object));
    }
    if (parent >= 0) {
        plan.objects[static_cast<std::size_t>(parent)].children.push_back(base);
    }
    return base;
}

void FollowCopies(PlannedReference& reference) {
    // Each step works on the previous result: object 3 with copies {2, 3, 10} then {8, 6, 20}
    // becomes 11, then 23. An index outside a copied range stays as it is.
    for (const TreeCopy& copy : reference.copies) {
        if (reference.object >= copy.first && reference.object < copy.first + copy.count) {
            reference.object = copy.base + (reference.object - copy.first);
        }
    }
}

}  // namespace engine
