#pragma once

namespace engine {

class ComponentRegistry;

// Registers the "mesh" asset kind of stage files: a primitive by name with its size parameters,
//   {"type": "mesh", "name": "Road", "primitive": "box", "size": [4, 0.2, 100]}
// (box: size; sphere: radius, segments, rings; capsule: radius, height, segments, capRings;
// cylinder: radius, height, segments; plane: width, depth, subdivisions; quad: width, height),
// or inline geometry,
//   {"type": "mesh", "name": "Ramp", "vertices": [[0, 0, 0], [0, 1, 1], [1, 0, 0]],
//    "normals": [...], "uvs": [[0, 0], [0, 1], [1, 0]], "triangles": [0, 1, 2]}
// where normals, when left out, are computed from the triangles.
void RegisterMeshAsset(ComponentRegistry& registry);

}  // namespace engine
