#include "engine/render/BlobShadow.h"

#include "engine/reflect/ComponentRegistry.h"

namespace engine {

void RegisterBlobShadow(ComponentRegistry& registry) {
    registry.Add<BlobShadow>("BlobShadow")
        .Field("radius", &BlobShadow::radius, "reach of the shadow disc from the object, units")
        .Range(0, 1000)
        .Field("opacity", &BlobShadow::opacity, "darkness at the centre, 0 none to 1 black")
        .Range(0, 1);
}

}  // namespace engine
