/*
 * Turns the active scene into a flat list of named, boxed marks and picks the hazard nearest a
 * point from such a list. MarksOfActiveScene walks the scene twice: the first pass merges each
 * trap's bodies into one mark and remembers those bodies, the second adds stage items and tagged
 * colliders and leaves the remembered bodies out, so the passes cannot be swapped. The boxes are
 * taken at the moment of the call and do not follow objects that move later. NearestHazard needs
 * only the list, not the scene.
 */
#include "app/CourseMarks.h"

#include "app/ObjectPath.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/course/ClosureTrick.h"
#include "game/course/StageItem.h"

#include <algorithm>
#include <limits>
#include <map>

namespace app {
namespace {

using Kind = CourseMark::Kind;

// A value outside the listed types ends as Coin, which IsHazard rejects, so it can never be
// reported as what ended a run.
Kind ItemKind(game::StageItem::ItemType type) {
    switch (type) {
        case game::StageItem::ItemType::PowerUp:
            return Kind::PowerUp;
        case game::StageItem::ItemType::PowerUpZombie:
            return Kind::Zombie;
        case game::StageItem::ItemType::PowerDown:
            return Kind::PowerDown;
        case game::StageItem::ItemType::Coin:
            return Kind::Coin;
        case game::StageItem::ItemType::Switch:
            return Kind::Switch;
    }
    return Kind::Coin;
}

// The "PowerUp" tag gives SpeedUp; Kind::PowerUp comes only from a StageItem's type. No value
// means that the collider is not a mark.
std::optional<Kind> TagKind(const engine::GameObject& object) {
    if (object.CompareTag("Obstacle")) {
        return Kind::Obstacle;
    }
    if (object.CompareTag("Killer")) {
        return Kind::Trap;
    }
    if (object.CompareTag("Zombie")) {
        return Kind::Zombie;
    }
    if (object.CompareTag("PowerUp")) {
        return Kind::SpeedUp;
    }
    if (object.CompareTag("FinishPoint")) {
        return Kind::Finish;
    }
    return std::nullopt;
}

// Joins the boxes of the colliders on the object and below it. Without colliders the result is a
// box of no size at the object's position, so the mark still has a place.
engine::Bounds BoundsOf(const engine::GameObject& object) {
    const auto colliders = object.GetComponentsInChildren<engine::Collider>();
    if (colliders.empty()) {
        return engine::Bounds(object.transform()->position(), engine::Vec3(0.0f));
    }
    engine::Bounds bounds = colliders.front()->bounds();
    for (const engine::Collider* collider : colliders) {
        bounds.Encapsulate(collider->bounds());
    }
    return bounds;
}

// Each axis gives the gap to the nearer side, or 0 between the sides. For a box from x 2 to 4 and
// a point at x 5, dx is max(-3, 0, 1) = 1. Height is ignored, so a point above the box is at
// distance 0.
float HorizontalDistance(const engine::Bounds& bounds, const engine::Vec3& point) {
    const engine::Vec3 lo = bounds.min();
    const engine::Vec3 hi = bounds.max();
    const float dx = std::max({lo.x - point.x, 0.0f, point.x - hi.x});
    const float dz = std::max({lo.z - point.z, 0.0f, point.z - hi.z});
    return std::sqrt(dx * dx + dz * dz);
}

}  // namespace

bool IsHazard(Kind kind) {
    return kind == Kind::Zombie || kind == Kind::Obstacle || kind == Kind::Trap;
}

std::vector<CourseMark> MarksOfActiveScene() {
    std::vector<CourseMark> marks;
    // A trap's bodies count as the trap, so that a run ends "at the crusher", not at its jaw.
    std::map<const engine::GameObject*, const engine::GameObject*> trapOfBody;
    for (engine::Transform* root : engine::Runtime::Current().ActiveScene().roots()) {
        for (auto* trap : root->gameObject()->GetComponentsInChildren<game::ClosureTrick>()) {
            const bool deadly = dynamic_cast<game::CrasherTrick*>(trap) != nullptr;
            CourseMark mark{deadly ? Kind::Trap : Kind::Obstacle, PathOf(*trap->gameObject()), {}};
            // Tells the first live body, whose box replaces the mark's initial one, from later
            // ones, which extend it. A trap without live bodies gets no mark.
            bool any = false;
            for (const auto& body : trap->obstacles) {
                if (const engine::Rigidbody* rigidbody = body.get()) {
                    trapOfBody[rigidbody->gameObject()] = trap->gameObject();
                    const engine::Bounds bounds = BoundsOf(*rigidbody->gameObject());
                    if (any) {
                        mark.bounds.Encapsulate(bounds);
                    } else {
                        mark.bounds = bounds;
                    }
                    any = true;
                }
            }
            if (any) {
                marks.push_back(std::move(mark));
            }
        }
    }
    for (engine::Transform* root : engine::Runtime::Current().ActiveScene().roots()) {
        engine::GameObject* top = root->gameObject();
        for (auto* item : top->GetComponentsInChildren<game::StageItem>()) {
            marks.push_back({ItemKind(item->itemType), PathOf(*item->gameObject()),
                             BoundsOf(*item->gameObject())});
        }
        for (auto* collider : top->GetComponentsInChildren<engine::Collider>()) {
            engine::GameObject* object = collider->gameObject();
            const std::optional<Kind> kind = TagKind(*object);
            // An item tagged "Zombie" already got its mark from the loop above; without this test
            // it would be listed twice.
            if (!kind || trapOfBody.contains(object) ||
                (*kind == Kind::Zombie && object->GetComponent<game::StageItem>())) {
                continue;
            }
            marks.push_back({*kind, PathOf(*object), collider->bounds()});
        }
    }
    return marks;
}

std::optional<CourseMark> NearestHazard(const std::vector<CourseMark>& marks,
                                        const engine::Vec3& point, float reach) {
    const CourseMark* best = nullptr;
    float bestDistance = std::numeric_limits<float>::max();
    for (const CourseMark& mark : marks) {
        if (!IsHazard(mark.kind)) {
            continue;
        }
        const float distance = HorizontalDistance(mark.bounds, point);
        // `reach` itself still counts, and of two hazards equally far away the earlier in the list
        // wins.
        if (distance <= reach && distance < bestDistance) {
            best = &mark;
            bestDistance = distance;
        }
    }
    return best ? std::optional<CourseMark>(*best) : std::nullopt;
}

}  // namespace app
