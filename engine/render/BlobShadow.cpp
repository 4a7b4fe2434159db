/*
 * Keeps the RenderModel's list of shadows in step with which ones are enabled, and offers radius
 * and opacity to stage files within fixed ranges.
 */
#include "engine/render/BlobShadow.h"

#include "engine/reflect/ComponentRegistry.h"
#include "engine/render/RenderModel.h"

namespace engine {

void BlobShadow::OnEnable() {
    Component::OnEnable();
    Runtime::Current().Module<RenderModel>().Add(*this);
}

void BlobShadow::OnDisable() {
    Component::OnDisable();
    // TryCurrent may give null; there is then no model to leave.
    if (Runtime* runtime = Runtime::TryCurrent()) {
        runtime->Module<RenderModel>().Remove(*this);
    }
}

void RegisterBlobShadow(ComponentRegistry& registry) {
    registry.Add<BlobShadow>("BlobShadow")
        .Field("radius", &BlobShadow::radius, "reach of the shadow disc from the object, units")
        .Range(0, 1000)
        .Field("opacity", &BlobShadow::opacity, "darkness at the centre, 0 none to 1 black")
        .Range(0, 1);
}

}  // namespace engine
