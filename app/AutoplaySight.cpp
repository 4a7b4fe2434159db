/*
 * Turns the scene around the runner into a PilotView in two stages. A slow walk over the scene
 * tree collects colliders once per runner instance, and each look then filters that list, measures
 * the survivors in the runner's own axes and casts rays for the road's edges. Between looks, the
 * encounter event marks entries as taken, so a collected item drops out even while its object is
 * still there. Gathering has to come first within a look, because it also sets the layer mask that
 * the road probes use.
 */
#include "app/AutoplaySight.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "game/course/StageItem.h"
#include "game/runner/RunCharacterController.h"

#include <algorithm>
#include <cmath>

namespace app {
namespace {

// At most 24 coarse casts and 2 finer ones go out to each side, so a very wide road reads as at
// most 12.375 units.
constexpr float kProbeReach = 12.0f;
constexpr float kProbeStep = 0.5f;
// Only things this far ahead and this far to a side are looked at.
constexpr float kSightAhead = 32.0f;
// Slightly negative because DecideSteering still keeps the runner off an avoided thing it has just
// passed.
constexpr float kSightBehind = -2.5f;
constexpr float kSightSide = 9.0f;
// The runner collects an item within this distance of the item's origin.
constexpr float kPickUpDistance = 1.5f;
constexpr float kRunnerRadius = 0.3f;
constexpr float kHeadroom = 1.9f;

// The ray starts 1 unit above the point and is 3 long, so road up to 2 units below the point still
// counts, as on a slope or in a jump.
bool RoadAt(const engine::Vec3& point, int roadMask) {
    engine::RaycastHit hit;
    return engine::Physics::Raycast(point + engine::Vec3(0.0f, 1.0f, 0.0f),
                                    engine::Vec3(0.0f, -1.0f, 0.0f), hit, 3.0f, roadMask);
}

// Distance along `direction` to the last road point, to a quarter of a probe step: coarse
// steps out, then halving back.
float EdgeDistance(const engine::Vec3& origin, const engine::Vec3& direction, int roadMask) {
    float inside = 0.0f;
    // With road up to 3.3 units, the coarse steps stop at 3.0, 3.25 is then accepted and 3.375
    // refused, giving 3.25. The result never overshoots the last probe that hit. The first probe
    // that misses ends the search, so road beyond a gap is not counted.
    while (inside < kProbeReach && RoadAt(origin + direction * (inside + kProbeStep), roadMask)) {
        inside += kProbeStep;
    }
    float step = kProbeStep;
    for (int i = 0; i < 2; ++i) {
        step *= 0.5f;
        if (RoadAt(origin + direction * (inside + step), roadMask)) {
            inside += step;
        }
    }
    return inside;
}

void GatherUnder(const engine::Transform& transform, const engine::GameObject& runner,
                 int roadLayer, std::vector<engine::Ref<engine::Collider>>& colliders) {
    const engine::GameObject* object = transform.gameObject();
    const bool skipped = object == &runner || object->layer() == roadLayer ||
                         object->CompareTag("Curve") || object->CompareTag("FinishPoint");
    if (!skipped) {
        if (auto* collider = object->GetComponent<engine::Collider>()) {
            colliders.emplace_back(collider);
        }
    }
    // Children are visited even when their parent was skipped: an obstacle parented to a road
    // piece must still be found.
    for (const engine::Transform* child : transform.children()) {
        GatherUnder(*child, runner, roadLayer, colliders);
    }
}

// How the pilot takes a collider now (tags and items change while the stage runs); false for
// what does not matter to it.
bool Classify(const engine::Collider& collider, const game::StageItem* item,
              PilotView::Thing::Kind& kind) {
    using Kind = PilotView::Thing::Kind;
    using ItemType = game::StageItem::ItemType;
    // The item's current type decides before any tag does, so an item whose type changes during
    // play changes sides at the next look.
    if (item) {
        const bool bad =
            item->itemType == ItemType::PowerDown || item->itemType == ItemType::Switch;
        kind = bad ? Kind::Avoided : Kind::Wanted;
        return true;
    }
    if (collider.CompareTag("StageItem")) {
        return false;  // an item already taken
    }
    if (collider.CompareTag("PowerUp")) {
        kind = Kind::Wanted;
        return true;
    }
    if (collider.CompareTag("Zombie")) {
        return false;  // a zombie's bones: the runner strikes or shoves it, never stops at it
    }
    // Set before the test below, so `kind` means something only when true is returned. A trigger
    // without one of these tags is ignored, while an untagged solid collider counts as an
    // obstacle.
    kind = Kind::Avoided;
    return collider.CompareTag("Obstacle") || collider.CompareTag("Killer") ||
           !collider.isTrigger();
}

}  // namespace

// The listener captures `this`, which is why the class cannot be copied and why the destructor
// must unsubscribe from the shared event.
AutoplaySight::AutoplaySight()
    : onEncounter_(engine::Listener<const game::RunnerEncounter&>::FromFunction(
          [this](const game::RunnerEncounter& encounter) { OnEncounter(encounter); })) {
    game::RunCharacterController::OnAnyEncounter().AddListener(onEncounter_);
}

AutoplaySight::~AutoplaySight() {
    game::RunCharacterController::OnAnyEncounter().RemoveListener(onEncounter_);
}

void AutoplaySight::OnEncounter(const game::RunnerEncounter& encounter) {
    if (encounter.kind != game::RunnerEncounter::Kind::Collected || !encounter.item) {
        return;
    }
    for (Entry& entry : entries_) {
        if (entry.item.get() == encounter.item) {
            entry.taken = true;
        }
    }
}

// Rebuilds the whole list, which also clears every `taken` mark. It allocates, so it runs only
// when the runner's instance id changes.
void AutoplaySight::Gather(const engine::GameObject& runner) {
    runnerId_ = runner.InstanceId();
    const int roadLayer = engine::Physics::NameToLayer("Road");
    // A missing layer comes back negative, and shifting by that would be undefined, so the mask is
    // left without bits.
    roadMask_ = roadLayer >= 0 ? 1 << roadLayer : 0;
    std::vector<engine::Ref<engine::Collider>> colliders;
    if (engine::Runtime* runtime = engine::Runtime::TryCurrent()) {
        for (const engine::Transform* root : runtime->ActiveScene().roots()) {
            GatherUnder(*root, runner, roadLayer, colliders);
        }
    }
    entries_.clear();
    entries_.reserve(colliders.size());
    for (const auto& collider : colliders) {
        entries_.push_back(
            {collider, engine::Ref<game::StageItem>(collider->GetComponent<game::StageItem>())});
    }
}

void AutoplaySight::Look(const engine::GameObject& runner, PilotView& view) {
    if (runner.InstanceId() != runnerId_) {
        Gather(runner);
    }
    // Reset before the road test, so that an early return leaves no edges or things from the
    // previous frame.
    view = PilotView{};
    const engine::Transform& body = *runner.transform();
    const engine::Vec3 origin = body.position();
    const engine::Vec3 right = body.right();
    const engine::Vec3 forward = body.forward();
    if (!RoadAt(origin, roadMask_)) {
        return;
    }
    view.onRoad = true;
    // Negated because EdgeDistance returns a length while the view wants an offset along `right`:
    // an edge 4.25 units to the left becomes -4.25.
    view.roadLeft = -EdgeDistance(origin, -right, roadMask_);
    view.roadRight = EdgeDistance(origin, right, roadMask_);
    if (const auto* controller = runner.GetComponent<game::RunCharacterController>()) {
        using State = game::RunCharacterController::State;
        const State state = controller->CurrentState();
        view.canJump =
            controller->IsGrounded() && (state == State::Running || state == State::Walking);
        view.speed = controller->speed;
    }
    for (const Entry& entry : entries_) {
        const engine::Collider* collider = entry.collider.get();
        if (entry.taken || !collider || !collider->isActiveAndEnabled()) {
            continue;
        }
        const game::StageItem* item = entry.item.get();
        PilotView::Thing thing;
        if (!Classify(*collider, item, thing.kind)) {
            continue;
        }
        // Items are taken by distance from their origin, switches by their trigger, anything
        // else by its box.
        const bool byDistance = item && item->itemType != game::StageItem::ItemType::Switch;
        const engine::Bounds bounds = collider->bounds();
        const engine::Vec3 centre = byDistance ? item->transform()->position() : bounds.center;
        const engine::Vec3 offset = centre - origin;
        // Projecting on the runner's axes keeps x and z meaningful after the road turns, whatever
        // way the runner faces in the world.
        thing.x = glm::dot(offset, right);
        thing.z = glm::dot(offset, forward);
        if (thing.z < kSightBehind || thing.z > kSightAhead || std::abs(thing.x) > kSightSide) {
            continue;
        }
        // For a box this is its lowest point, so a beam whose underside is 2.2 above the feet
        // exceeds the headroom of 1.9 and is dropped below. Wanted things stay at any height,
        // since the pilot may jump for them.
        thing.height = byDistance ? offset.y : bounds.min().y - origin.y;
        if (thing.kind == PilotView::Thing::Kind::Avoided && thing.height > kHeadroom) {
            continue;  // passes overhead
        }
        // The runner's radius is taken off the pick-up distance, leaving 1.2. A box is projected
        // on the right axis instead: extents of 1 in x and 2 in z with right = (0.6, 0, 0.8) give
        // 0.6 + 1.6 = 2.2.
        thing.halfWidth = byDistance ? kPickUpDistance - kRunnerRadius
                                     : std::abs(bounds.extents.x * right.x) +
                                           std::abs(bounds.extents.z * right.z);
        if (view.count == PilotView::kMaxThings) {
            // Full: the farthest thing gives way to a nearer one.
            auto farthest = std::max_element(
                view.things.begin(), view.things.end(),
                [](const PilotView::Thing& a, const PilotView::Thing& b) { return a.z < b.z; });
            if (farthest->z > thing.z) {
                *farthest = thing;
            }
            continue;
        }
        view.things[view.count++] = thing;
    }
}

}  // namespace app
