#pragma once

#include "engine/scene/StagePlan.h"

#include <cstddef>
#include <string>

namespace engine {

// How far copies may grow a plan: objects in all, and levels of nesting below a root.
struct CopyLimits {
    std::size_t objects = 0;
    int depth = 0;
};

// Copies a planned template's tree (its root `source` and everything under it) to the end of
// `plan.objects`, as the object `name` under `parent` (-1 for a root; the copy's root then sits
// `depth` levels deep) in `tree`, and returns the copy's root index; -1, copying nothing, when
// the copy would pass the limits. The copies
// keep the source's values and components; their references are marked to resolve where the
// template wrote them and then to follow the copy (see PlannedReference::copies). A planned tree
// is contiguous in `plan.objects` (parents before children, depth first), and so is its copy.
int CopyPlannedTree(StagePlan& plan, int source, int parent, int tree, const std::string& name,
                    int depth, const CopyLimits& limits);

// Points a resolved reference that was carried along with template copies at the copy.
void FollowCopies(PlannedReference& reference);

}  // namespace engine
