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
    Remove(camera);
    cameras_.emplace_back(camera);
}

void RenderModel::Remove(Camera* camera) {
    std::erase_if(cameras_,
                  [camera](const Ref<Camera>& entry) { return !entry || entry.get() == camera; });
}

int RenderModel::NotifyWillRender(Camera& camera) {
    CurrentCameraScope scope(&camera);
    const Camera::Frustum frustum = camera.FrustumPlanes();
    std::vector<Ref<GameObject>> visible;
    for (Transform* root : Runtime::Current().ActiveScene().roots()) {
        for (Renderer* renderer : root->gameObject()->GetComponentsInChildren<Renderer>()) {
            GameObject* object = renderer->gameObject();
            if (!renderer->enabled() || (camera.cullingMask & (1 << object->layer())) == 0 ||
                !Camera::IsVisible(renderer->bounds(), frustum)) {
                continue;
            }
            // An object's renderers come one after another, so one look back removes repeats.
            if (visible.empty() || visible.back().get() != object) {
                visible.emplace_back(object);
            }
        }
    }
    int notified = 0;
    for (const Ref<GameObject>& object : visible) {
        if (!object || !object->activeInHierarchy()) {
            continue;
        }
        std::vector<Ref<Component>> components;
        for (const auto& component : object->components()) {
            components.emplace_back(component.get());
        }
        for (const Ref<Component>& component : components) {
            if (component && component->isActiveAndEnabled()) {
                component->OnWillRenderObject();
            }
        }
        ++notified;
    }
    return notified;
}

}  // namespace engine
