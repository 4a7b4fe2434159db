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

namespace {

// Visible objects of the subtree, in scene order, each once.
void GatherVisible(const Transform& transform, const Camera& camera, const Camera::Frustum& frustum,
                   std::vector<Ref<GameObject>>& out) {
    GameObject* object = transform.gameObject();
    if (!object->activeInHierarchy()) {
        return;
    }
    if ((camera.cullingMask & (1 << object->layer())) != 0) {
        for (const auto& component : object->components()) {
            const auto* renderer = dynamic_cast<const Renderer*>(component.get());
            if (renderer && renderer->enabled() && Camera::IsVisible(renderer->bounds(), frustum)) {
                out.emplace_back(object);
                break;
            }
        }
    }
    for (const Transform* child : transform.children()) {
        GatherVisible(*child, camera, frustum, out);
    }
}

}  // namespace

int RenderModel::NotifyWillRender(Camera& camera) {
    CurrentCameraScope scope(&camera);
    const Camera::Frustum frustum = camera.FrustumPlanes();
    // The lists are borrowed from the model so that steady frames allocate nothing; a hook that
    // renders another camera finds them empty and works on lists of its own.
    RenderModel* model = Find();
    std::vector<Ref<GameObject>> visible;
    std::vector<Ref<Component>> components;
    if (model) {
        visible.swap(model->visibleScratch_);
        components.swap(model->componentScratch_);
    }
    visible.clear();
    for (const Transform* root : Runtime::Current().ActiveScene().roots()) {
        GatherVisible(*root, camera, frustum, visible);
    }
    int notified = 0;
    for (const Ref<GameObject>& object : visible) {
        if (!object || !object->activeInHierarchy()) {
            continue;
        }
        components.clear();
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
    visible.clear();
    components.clear();
    if (model) {
        model->visibleScratch_.swap(visible);
        model->componentScratch_.swap(components);
    }
    return notified;
}

}  // namespace engine
