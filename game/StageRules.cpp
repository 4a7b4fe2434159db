/*
 * Defines the lint rules that judge a stage from its plan, before anything is built. One rule
 * looks for the objects a run needs; the other two compute where followers and zombies would start
 * and ask a RoadFootprint whether those points are on the road. When the footprint cannot be
 * measured, these two stay silent. Findings are reported as warnings through the LintContext, and
 * RegisterStageRules hands the rules to the linter.
 */
#include "game/StageRules.h"

#include "engine/render/Camera.h"
#include "engine/scene/StageLinter.h"
#include "game/RoadFootprint.h"
#include "game/runner/RunCharacterController.h"
#include "game/zombie/FollowerCharacterController.h"
#include "game/zombie/ZombiGenerator.h"

#include <fmt/format.h>

#include <optional>
#include <vector>

namespace game {
namespace {

using engine::LintContext;
using engine::PlannedComponent;
using engine::PlannedObject;

// How far above the road's surface a slot may float and still count as on it (a character
// stands on the surface; its origin is at its feet).
constexpr float kStandingReach = 2.0f;

bool IsSceneObject(const PlannedObject& object) {
    return object.tree < 0;
}

// Whether test(index, object) holds for some object of the scene (templates left out).
template <class T>
bool AnyScene(const std::vector<PlannedObject>& objects, T test) {
    for (std::size_t i = 0; i < objects.size(); ++i) {
        if (IsSceneObject(objects[i]) && test(static_cast<int>(i), objects[i])) {
            return true;
        }
    }
    return false;
}

// True as soon as one collider on the object is a trigger, even beside solid ones. A collider
// without an `isTrigger` value is passed over.
bool IsTrigger(const LintContext& context, const PlannedObject& object) {
    for (const PlannedComponent& component : object.components) {
        if (!component.type->InCategory("collider")) {
            continue;
        }
        const auto trigger = context.Value(component, "isTrigger");
        if (trigger && std::get<bool>(trigger->data)) {
            return true;
        }
    }
    return false;
}

void CheckPlayable(LintContext& context) {
    const auto& objects = context.plan().objects;
    const int road = context.plan().settings.LayerByName("Road");
    // One scene object on the "Road" layer makes the scene a run stage. Without the layer or such
    // an object, none of the three warnings below applies. The index test comes first, so an
    // unknown layer's negative result is never compared with an object's layer.
    const bool runStage = road >= 0 && AnyScene(objects, [road](int, const auto& object) {
                              return object.layer == road;
                          });
    if (!runStage) {
        return;
    }
    // All conditions must hold for the same object: a tagged object without a camera and an
    // untagged one with a camera do not add up to a main camera.
    const bool camera = AnyScene(objects, [&context](int index, const auto& object) {
        const PlannedComponent* found = context.Find<engine::Camera>(object);
        return object.tag == "MainCamera" && found && found->enabled &&
               context.ActiveInHierarchy(index);
    });
    if (!camera) {
        // The warnings of this rule name no object, because what they report is that none
        // qualifies; they point at the object list as a whole.
        context.Warn("/objects", nullptr, "", "",
                     "no enabled Camera on an active object tagged 'MainCamera': nothing would "
                     "be drawn");
    }
    // Asks for tag and component on one object, but not whether either is enabled or active,
    // unlike the camera test.
    const bool player = AnyScene(objects, [&context](int, const auto& object) {
        return object.tag == "Player" && context.Find<RunCharacterController>(object);
    });
    if (!player) {
        context.Warn("/objects", nullptr, "", "",
                     "no runner: a RunCharacterController on an object tagged 'Player'");
    }
    const bool finish = AnyScene(objects, [&context](int, const auto& object) {
        return object.tag == "FinishPoint" && IsTrigger(context, object);
    });
    if (!finish) {
        context.Warn("/objects", nullptr, "", "",
                     "no finish line: a trigger collider on an object tagged 'FinishPoint'; the "
                     "stage cannot be cleared");
    }
}

void CheckFollowerSlots(LintContext& context) {
    // Measured once before the loop, since measuring walks the whole plan.
    const std::optional<RoadFootprint> road = RoadFootprint::Measure(context);
    if (!road) {
        return;
    }
    const auto& objects = context.plan().objects;
    for (const PlannedObject& object : objects) {
        const PlannedComponent* follower = context.Find<FollowerCharacterController>(object);
        if (!follower || !IsSceneObject(object)) {
            continue;
        }
        const int target = context.ReferencedObject(*follower, "followTarget");
        // The sign is tested before the cast to an index. A target that belongs to a template is
        // skipped, as it has no place of its own in the scene.
        if (target < 0 || !IsSceneObject(objects[static_cast<std::size_t>(target)])) {
            continue;
        }
        // The slot turns with the target but is not scaled by it.
        const engine::Mat4 world = context.WorldMatrix(target);
        const engine::Vec3 origin(world[3]);
        // The first three columns of the matrix are the target's axes in world space, and
        // normalizing them removes its scale. For a target at (0, 0, 10) turned 90 degrees about
        // y, the x axis becomes (0, 0, -1) and the z axis (1, 0, 0), so an offset of (1, 0, -2)
        // puts the slot at (-2, 0, 9).
        const engine::Mat3 turn(glm::normalize(engine::Vec3(world[0])),
                                glm::normalize(engine::Vec3(world[1])),
                                glm::normalize(engine::Vec3(world[2])));
        const engine::Vec3 offset =
            std::get<engine::Vec3>(context.Value(*follower, "followTargetOffset")->data);
        const engine::Vec3 slot = origin + turn * offset;
        if (!road->Holds(slot, kStandingReach)) {
            context.Warn(follower->jsonPath, &object, follower->type->name(), "followTargetOffset",
                         fmt::format("the slot at ({:.1f}, {:.1f}, {:.1f}) beside '{}' is off the "
                                     "road: the follower would fall",
                                     slot.x, slot.y, slot.z,
                                     objects[static_cast<std::size_t>(target)].path));
        }
    }
}

// The horde is built at start-up, so the file shows none of its zombies: lay them out as the
// generator will and warn about the first one that would stand beside the road.
void CheckHordes(LintContext& context) {
    const auto& objects = context.plan().objects;
    const std::optional<RoadFootprint> road = RoadFootprint::Measure(context);
    if (!road) {
        return;
    }
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const PlannedObject& object = objects[i];
        const PlannedComponent* horde = context.Find<ZombiGenerator>(object);
        if (!horde || !IsSceneObject(object)) {
            continue;
        }
        // Unlike a follower's slot, a zombie's spot goes through the full matrix, so the
        // generator's scale spreads the horde too. With the generator at (0, 0, 50), unturned and
        // unscaled, a layout entry of (1, 0, 2) lands at (1, 0, 52).
        const engine::Mat4 world = context.WorldMatrix(static_cast<int>(i));
        const auto origin = std::get<engine::Vec3>(context.Value(*horde, "origin")->data);
        const int count = std::get<int>(context.Value(*horde, "numberOfZombies")->data);
        const int columns = std::get<int>(context.Value(*horde, "maxColumns")->data);
        // Layout is static and needs only the three field values, so no generator has to be
        // created. An empty layout leads to no warning.
        const std::vector<engine::Vec3> layout = ZombiGenerator::Layout(origin, count, columns);
        for (std::size_t k = 0; k < layout.size(); ++k) {
            const engine::Vec3 spot(world * engine::Vec4(layout[k], 1.0f));
            if (!road->Holds(spot, kStandingReach)) {
                context.Warn(horde->jsonPath, &object, horde->type->name(), "origin",
                             fmt::format("zombie {} of {} would stand off the road at ({:.1f}, "
                                         "{:.1f}, {:.1f})",
                                         k + 1, layout.size(), spot.x, spot.y, spot.z));
                // Ends the search for this generator only, so a misplaced horde gives one warning
                // and not one per zombie; the next generator is still examined.
                break;
            }
        }
    }
}

}  // namespace

// The rules share no state and each measures the road for itself, so none relies on another having
// run before it.
void RegisterStageRules() {
    engine::AddLintRule("game: a playable stage", CheckPlayable);
    engine::AddLintRule("game: follower slots on the road", CheckFollowerSlots);
    engine::AddLintRule("game: the horde on the road", CheckHordes);
}

}  // namespace game
