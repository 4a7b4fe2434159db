#pragma once

namespace engine {
class Mesh;
}

namespace engine::Utils {

// Height × depth (y × z) of the mesh's local bounds: the area it shows from the side. 0 for no
// mesh.
float GetYZAreaOfMesh(const Mesh* mesh);

}  // namespace engine::Utils
