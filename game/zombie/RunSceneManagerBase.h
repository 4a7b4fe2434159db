#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"

#include <cstddef>
#include <vector>

namespace engine {
class ComponentRegistry;
class VirtualCamera;
}  // namespace engine

namespace game {

// The director of one stage scene: it asks for 60 frames per second when it wakes and, while
// enabled, hears the run's phases on the event bus ("EventName_OnFinished",
// "EventName_OnBonusStageStarted", "EventName_OnStageBonusEnded"). The handlers do nothing here;
// the scene manager of a stage overrides the ones it needs, and the subscriptions reach the
// override. Overrides of OnEnable and OnDisable call these first.
class RunSceneManagerBase : public engine::Component {
public:
    static constexpr int TargetFrameRate_ = 60;

    // The scene's virtual cameras in the order the stage hands the view on; empty entries are
    // skipped.
    std::vector<engine::Ref<engine::VirtualCamera>> virtualCameras;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

protected:
    virtual void OnFinished() {}
    virtual void OnBonusStageStarted() {}
    virtual void OnStageBonusEnded() {}

    // Disables virtualCameras[index] when there is such an entry and it is set: the rig blends
    // to the next live camera.
    void DisableVirtualCamera(std::size_t index);
};

void RegisterRunSceneManagerBase(engine::ComponentRegistry& registry);

}  // namespace game
