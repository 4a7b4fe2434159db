#pragma once

#include "engine/math/Math.h"

#include <string>

namespace engine {

class GameObject;
class Mesh;
class Transform;

enum class PrimitiveType { Sphere, Capsule, Cylinder, Cube, Plane, Quad };

// Procedural meshes with normals and uvs, centred on the origin, front faces outward (a triangle
// a, b, c faces along cross(b − a, c − a)). Every call makes a new Mesh asset.
namespace primitives {

Mesh* CreateBox(const Vec3& size = Vec3(1.0f));
// Latitude rings from pole to pole and segments around the y axis (at least 2 and 3).
Mesh* CreateSphere(float radius = 0.5f, int segments = 24, int rings = 16);
// Along y; `height` is the total length including both caps (at least twice the radius).
Mesh* CreateCapsule(float radius = 0.5f, float height = 2.0f, int segments = 24, int capRings = 8);
// Along y, closed by flat caps.
Mesh* CreateCylinder(float radius = 0.5f, float height = 2.0f, int segments = 24);
// In the xz plane facing up, `subdivisions` quads along each side.
Mesh* CreatePlane(float width = 10.0f, float depth = 10.0f, int subdivisions = 10);
// A unit square in the xy plane facing −z (toward a default camera).
Mesh* CreateQuad(float width = 1.0f, float height = 1.0f);

}  // namespace primitives

// A new object named after the type with a MeshFilter of the primitive's default mesh and a
// MeshRenderer with a new Standard material.
GameObject* CreatePrimitive(PrimitiveType type, Transform* parent = nullptr);

}  // namespace engine
