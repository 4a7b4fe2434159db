#pragma once

#include "engine/core/LiveList.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/render/BlobShadow.h"
#include "engine/render/Light.h"
#include "engine/render/Renderer.h"
#include "engine/render/WillRenderReceiver.h"

#include <vector>

namespace engine {

class Camera;

// The runtime's view of what is drawn: the enabled cameras (in enable order), the camera that
// is rendering now, the live renderers, blob shadows, lights and pre-render receivers (each list
// in the order its members were last enabled, kept by their OnEnable and OnDisable, so a frame
// visits them without walking the scene), and the pre-render notification. The GL renderer and
// headless tests drive it the same way. Walks follow LiveList's rules: a member enabled during
// a walk waits for the next one, one disabled or destroyed is not visited after that.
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

    template <class Visit>
    void ForEachRenderer(Visit visit) {
        renderers_.ForEach(visit);
    }
    template <class Visit>
    void ForEachShadow(Visit visit) {
        shadows_.ForEach(visit);
    }
    template <class Visit>
    void ForEachLight(Visit visit) {
        lights_.ForEach(visit);
    }

    // With `camera` current: every live WillRenderReceiver whose object has an enabled renderer
    // visible to the camera (layer in its culling mask, bounds inside its frustum) gets
    // OnWillRenderObject, once, in the order the receivers were enabled. Receivers that these
    // hooks disable or destroy are skipped from then on. Returns the number of receivers called.
    // Costs nothing per object of the scene, only per receiver.
    static int NotifyWillRender(Camera& camera);

private:
    friend class BlobShadow;
    friend class Camera;
    friend class CurrentCameraScope;
    friend class Light;
    friend class Renderer;
    friend class WillRenderReceiver;

    void Add(Camera* camera);
    void Remove(Camera* camera);
    void Add(Renderer& renderer) { renderers_.Add(renderer); }
    void Remove(Renderer& renderer) { renderers_.Remove(renderer); }
    void Add(BlobShadow& shadow) { shadows_.Add(shadow); }
    void Remove(BlobShadow& shadow) { shadows_.Remove(shadow); }
    void Add(Light& light) { lights_.Add(light); }
    void Remove(Light& light) { lights_.Remove(light); }
    void Add(WillRenderReceiver& receiver) { receivers_.Add(receiver); }
    void Remove(WillRenderReceiver& receiver) { receivers_.Remove(receiver); }

    std::vector<Ref<Camera>> cameras_;
    Ref<Camera> current_;
    LiveList<Renderer, &Renderer::modelSlot_> renderers_;
    LiveList<BlobShadow, &BlobShadow::modelSlot_> shadows_;
    LiveList<Light, &Light::modelSlot_> lights_;
    LiveList<WillRenderReceiver, &WillRenderReceiver::modelSlot_> receivers_;
};

}  // namespace engine
