/*
 * Connects a stage scene to the run's global events for as long as its manager is enabled. Waking
 * sets the application's frame rate, enabling subscribes three methods to the event bus, and
 * disabling removes the same three. DisableVirtualCamera is a guarded helper for subclasses that
 * hand the view on.
 */
#include "game/zombie/RunSceneManagerBase.h"

#include "engine/core/Application.h"
#include "engine/reflect/ComponentRegistry.h"
#include "engine/rig/CameraRig.h"
#include "game/core/EventManager.h"
#include "game/core/EventNames.h"

namespace game {

namespace {

using Listener = EventManager::Listener;

}  // namespace

void RunSceneManagerBase::Awake() {
    engine::Component::Awake();
    engine::Application::SetTargetFrameRate(TargetFrameRate_);
}

void RunSceneManagerBase::OnEnable() {
    engine::Component::OnEnable();
    EventManager* bus = EventManager::Instance();
    bus->StartListening(EventNames::OnFinished,
                        Listener::Bind(this, &RunSceneManagerBase::OnFinished));
    bus->StartListening(EventNames::OnBonusStageStarted,
                        Listener::Bind(this, &RunSceneManagerBase::OnBonusStageStarted));
    bus->StartListening(EventNames::OnStageBonusEnded,
                        Listener::Bind(this, &RunSceneManagerBase::OnStageBonusEnded));
}

// Bind builds a new listener here, so the bus has to recognise the earlier one by its object and
// method. The three pairs must therefore stay identical to those in OnEnable; a subscription added
// there needs its removal here.
void RunSceneManagerBase::OnDisable() {
    engine::Component::OnDisable();
    EventManager* bus = EventManager::Instance();
    bus->StopListening(EventNames::OnFinished,
                       Listener::Bind(this, &RunSceneManagerBase::OnFinished));
    bus->StopListening(EventNames::OnBonusStageStarted,
                       Listener::Bind(this, &RunSceneManagerBase::OnBonusStageStarted));
    bus->StopListening(EventNames::OnStageBonusEnded,
                       Listener::Bind(this, &RunSceneManagerBase::OnStageBonusEnded));
}

// The size test comes before the subscript. A negative number passed as the index wraps to a huge
// unsigned value and is rejected by that same test.
void RunSceneManagerBase::DisableVirtualCamera(std::size_t index) {
    if (index < virtualCameras.size() && virtualCameras[index]) {
        virtualCameras[index]->SetEnabled(false);
    }
}

void RegisterRunSceneManagerBase(engine::ComponentRegistry& registry) {
    registry.Add<RunSceneManagerBase>("RunSceneManagerBase")
        .Field("virtualCameras", &RunSceneManagerBase::virtualCameras,
               "the scene's virtual cameras in the order the stage hands the view on");
}

}  // namespace game
