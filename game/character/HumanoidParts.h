#pragma once

#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/geometry/Mesh.h"
#include "engine/render/Material.h"

#include <array>
#include <string>
#include <vector>

namespace game {

struct HumanoidLook;
struct HumanoidPaint;

// The meshes and materials every humanoid body of a runtime shares: one unit mesh per shape, one
// figure mesh per look (BuildFigureMesh) and one material per palette colour, made on first use
// under a "Humanoid ..." name and found afterwards (made again if someone destroyed it). The
// materials carry a warm rim light, so characters stand out from what is behind them.
class HumanoidParts : public engine::RuntimeModule {
public:
    // Unit sizes: a sphere 1 across, a capsule 1 across and 2 long along y, a box 1 on each side.
    enum class Shape { Sphere, Capsule, Box };

    explicit HumanoidParts(engine::Runtime&) {}

    engine::Mesh* MeshFor(Shape shape);
    engine::Material* MaterialFor(const HumanoidPaint& paint);
    // The figure mesh of `look` (one of HumanoidLooks()); `materials` receives the material of
    // each of its submeshes.
    engine::Mesh* FigureFor(const HumanoidLook& look, std::vector<engine::Material*>& materials);

private:
    struct Figure {
        const HumanoidLook* look = nullptr;
        engine::Ref<engine::Mesh> mesh;
        std::vector<const HumanoidPaint*> paints;
    };

    std::array<engine::Ref<engine::Mesh>, 3> meshes_;
    std::vector<Figure> figures_;
    std::vector<engine::Ref<engine::Material>> materials_;
};

}  // namespace game
