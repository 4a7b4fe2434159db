/*
 * Keeps a component listed with the RenderModel while it is enabled; disabling skips the removal
 * when no runtime is current any more.
 */
#include "engine/render/WillRenderReceiver.h"

#include "engine/render/RenderModel.h"

namespace engine {

void WillRenderReceiver::OnEnable() {
    Component::OnEnable();
    Runtime::Current().Module<RenderModel>().Add(*this);
}

void WillRenderReceiver::OnDisable() {
    Component::OnDisable();
    if (Runtime* runtime = Runtime::TryCurrent()) {
        runtime->Module<RenderModel>().Remove(*this);
    }
}

}  // namespace engine
