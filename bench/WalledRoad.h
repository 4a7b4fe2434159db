#pragma once

namespace engine {
class Mesh;
}

namespace bench_support {

// A road of square cells `cell` wide, `width` across (centred on x = 0) and `length` long (from
// z = 0), with 2 m walls facing it along both edges: one mesh, as the stages build their roads.
engine::Mesh* MakeWalledRoad(float width, float length, float cell);

}  // namespace bench_support
