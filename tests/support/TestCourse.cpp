/*
 * Builds road pieces from a parent that carries position and heading and a child that carries the
 * collider. Sections get only the layer's number; NameRoadLayer gives it its name.
 */
#include "support/TestCourse.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"

namespace testing_support {

void NameRoadLayer() {
    engine::Physics::SetLayerName(kRoadLayer, "Road");
}

engine::GameObject* AddRoadSection(const engine::Vec3& origin, float yawDegrees, float width,
                                   float length, const std::string& name) {
    engine::GameObject* section = engine::GameObject::Create(name);
    section->transform()->SetPosition(origin);
    section->transform()->SetEulerAngles({0.0f, yawDegrees, 0.0f});
    engine::GameObject* surface =
        engine::GameObject::Create(name + " Surface", section->transform());
    surface->SetLayer(kRoadLayer);
    // Local to the section, so it turns with the yaw. A length of 20 puts the centre at 10 and the
    // box from 0 to 20; half the thickness of 1 lowers the top face to the origin's height.
    surface->transform()->SetLocalPosition({0.0f, -0.5f, length * 0.5f});
    surface->AddComponent<engine::BoxCollider>()->SetSize({width, 1.0f, length});
    return section;
}

}  // namespace testing_support
