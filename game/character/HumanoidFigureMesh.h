#pragma once

#include <vector>

namespace engine {
class Mesh;
}

namespace game {

class HumanoidParts;
struct HumanoidLook;
struct HumanoidPaint;

// The whole figure of `look` as one new mesh for a SkinnedMeshRenderer whose bones are the
// HumanoidBone values in order: every piece of FigurePieces(look), the shared unit mesh of its
// shape placed as a part object on its bone would be, its vertices in that bone's frame and
// following it; one submesh per paint, in the order the pieces first use them, which `paints`
// receives. Costs a few thousand vertices; made once per look and runtime (HumanoidParts).
engine::Mesh* BuildFigureMesh(const HumanoidLook& look, HumanoidParts& parts,
                              std::vector<const HumanoidPaint*>& paints);

}  // namespace game
