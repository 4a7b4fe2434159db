/*
 * Creates the shared meshes and materials on demand and returns the cached ones afterwards.
 * FigureFor drives the rest: it has BuildFigureMesh merge the unit meshes from MeshFor, then turns
 * the recorded paints into materials through MaterialFor. Each cache checks its references before
 * use, so a destroyed object is replaced on the next request.
 */
#include "game/character/HumanoidParts.h"

#include "engine/render/Primitives.h"
#include "game/character/HumanoidFigureMesh.h"
#include "game/character/HumanoidLooks.h"

#include <algorithm>

namespace game {
namespace {

constexpr engine::Color kRimLight{1.0f, 0.97f, 0.9f, 0.55f};
constexpr float kRimPower = 2.5f;

}  // namespace

engine::Mesh* HumanoidParts::MeshFor(Shape shape) {
    // The enum value is the slot index, so a new Shape needs a larger `meshes_` as well as a case
    // below.
    engine::Ref<engine::Mesh>& slot = meshes_[static_cast<std::size_t>(shape)];
    if (slot) {
        return slot.get();
    }
    // Few segments: a crowd is hundreds of bodies of about twenty parts each.
    engine::Mesh* made = nullptr;
    switch (shape) {
        case Shape::Sphere:
            made = engine::primitives::CreateSphere(0.5f, 10, 6);
            made->SetName("Humanoid Sphere");
            break;
        case Shape::Capsule:
            made = engine::primitives::CreateCapsule(0.5f, 2.0f, 8, 2);
            made->SetName("Humanoid Capsule");
            break;
        case Shape::Box:
            made = engine::primitives::CreateBox();
            made->SetName("Humanoid Box");
            break;
    }
    slot = made;
    return made;
}

engine::Material* HumanoidParts::MaterialFor(const HumanoidPaint& paint) {
    const std::string name = "Humanoid " + std::string(paint.name);
    // Drops references to destroyed materials first, because the loop below reads the name of
    // every entry.
    std::erase_if(materials_, [](const engine::Ref<engine::Material>& m) { return !m; });
    for (const engine::Ref<engine::Material>& material : materials_) {
        if (material->name() == name) {
            return material.get();
        }
    }
    engine::Material* made = engine::Material::Create();
    made->SetName(name);
    made->SetColor(paint.color);
    // A soft light on the silhouette keeps a character apart from a road of its own colours.
    made->SetColor(engine::Material::kRimColor, kRimLight);
    made->SetFloat(engine::Material::kRimPower, kRimPower);
    made->SetDontSave(true);
    materials_.emplace_back(made);
    return made;
}

engine::Mesh* HumanoidParts::FigureFor(const HumanoidLook& look,
                                       std::vector<engine::Material*>& materials) {
    // Matched by address, so a copy of a look would get a figure of its own, and `look` must
    // outlive this module.
    auto figure = std::find_if(figures_.begin(), figures_.end(),
                               [&look](const Figure& f) { return f.look == &look; });
    if (figure == figures_.end()) {
        figure = figures_.insert(figures_.end(), Figure{&look, {}, {}});
    }
    if (!figure->mesh) {
        // Calls back into MeshFor, which leaves `figures_` alone, so `figure` stays valid. A
        // rebuild refills the entry's old paint list.
        figure->mesh = BuildFigureMesh(look, *this, figure->paints);
        figure->mesh->SetDontSave(true);
    }
    materials.clear();
    // Looked up on each call, so materials destroyed since the last one come back, in submesh
    // order.
    for (const HumanoidPaint* paint : figure->paints) {
        materials.push_back(MaterialFor(*paint));
    }
    return figure->mesh.get();
}

}  // namespace game
