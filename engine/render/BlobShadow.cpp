#include "engine/render/BlobShadow.h"

#include "engine/reflect/ComponentRegistry.h"

namespace engine {

void RegisterBlobShadow(ComponentRegistry& registry) {
    registry.Add<BlobShadow>("BlobShadow")
        .Field("radius", &BlobShadow::radius)
        .Field("opacity", &BlobShadow::opacity);
}

}  // namespace engine
