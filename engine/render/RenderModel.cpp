/*
 * Keeps the list of enabled cameras and runs the pre-render notification for one camera. The list
 * holds references that can read empty, so readers skip empty entries and Remove sweeps them out.
 * NotifyWillRender walks the receivers and lets DrawnOn decide, by layer, then by renderer,
 * whether each hook runs.
 */
#include "engine/render/RenderModel.h"

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"

namespace engine {

RenderModel* RenderModel::Find() {
    Runtime* runtime = Runtime::TryCurrent();
    return runtime ? &runtime->Module<RenderModel>() : nullptr;
}

std::vector<Camera*> RenderModel::cameras() const {
    std::vector<Camera*> out;
    for (const Ref<Camera>& camera : cameras_) {
        if (camera) {
            out.push_back(camera.get());
        }
    }
    return out;
}

void RenderModel::Add(Camera* camera) {
    // Removing first keeps a camera listed once and moves one that is enabled again to the end.
    Remove(camera);
    cameras_.emplace_back(camera);
}

void RenderModel::Remove(Camera* camera) {
    std::erase_if(cameras_,
                  [camera](const Ref<Camera>& entry) { return !entry || entry.get() == camera; });
}

namespace {

bool DrawnOn(const GameObject& object, const Camera& camera, const Camera::Frustum& frustum) {
    // One bit per layer: an object on layer 3 tests 1 << 3 = 8, so a mask of 8 admits layer 3
    // alone.
    if ((camera.cullingMask & (1 << object.layer())) == 0) {
        return false;
    }
    for (const auto& component : object.components()) {
        const auto* renderer = dynamic_cast<const Renderer*>(component.get());
        if (renderer && renderer->enabled() && Camera::IsVisible(renderer->bounds(), frustum)) {
            return true;
        }
    }
    return false;
}

}  // namespace

int RenderModel::NotifyWillRender(Camera& camera) {
    RenderModel* model = Find();
    if (!model || model->receivers_.empty()) {
        return 0;
    }
    CurrentCameraScope scope(&camera);
    // Taken once before the walk, so a hook that moves the camera does not change which later
    // receivers are called.
    const Camera::Frustum frustum = camera.FrustumPlanes();
    int notified = 0;
    model->receivers_.ForEach([&](WillRenderReceiver& receiver) {
        if (DrawnOn(*receiver.gameObject(), camera, frustum)) {
            HookScope hook(receiver);
            receiver.OnWillRenderObject();
            ++notified;
        }
    });
    return notified;
}

}  // namespace engine
