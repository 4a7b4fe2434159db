#pragma once

#include "engine/core/Object.h"
#include "engine/core/Runtime.h"

#include <vector>

namespace engine {

class Camera;
class Component;
class GameObject;

// The runtime's view of what is drawn: the enabled cameras (in enable order), the camera that
// is rendering now, and the pre-render notification. The GL renderer and headless tests drive it
// the same way.
class RenderModel : public RuntimeModule {
public:
    // Made by Runtime::Module; holds no reference to the runtime.
    explicit RenderModel(Runtime&) {}

    // The model of the current runtime, or none without one.
    static RenderModel* Find();

    // Enabled cameras, in the order they were (last) enabled.
    std::vector<Camera*> cameras() const;
    // The first of those that `test` accepts, or none; allocates nothing (looked up each frame).
    template <class Test>
    Camera* FindEnabled(const Test& test) const {
        for (const Ref<Camera>& camera : cameras_) {
            if (camera && test(*camera)) {
                return camera.get();
            }
        }
        return nullptr;
    }

    // With `camera` current: every object whose enabled renderer is visible to the camera
    // (layer in its culling mask, bounds inside its frustum) gets OnWillRenderObject on each of
    // its enabled components, once per object, in scene order. Objects that these hooks destroy
    // or disable are skipped from then on. Returns the number of objects notified.
    static int NotifyWillRender(Camera& camera);

private:
    friend class Camera;
    friend class CurrentCameraScope;

    void Add(Camera* camera);
    void Remove(Camera* camera);

    std::vector<Ref<Camera>> cameras_;
    Ref<Camera> current_;
    std::vector<Ref<GameObject>> visibleScratch_;
    std::vector<Ref<Component>> componentScratch_;
};

}  // namespace engine
