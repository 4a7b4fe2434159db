/*
 * Keeps the inspector's selection and decides whether the game may run its next frame; Step arms
 * one frame that TakeFrame then spends.
 */
#include "app/InspectorState.h"

#include "app/InspectorFields.h"
#include "app/InspectorPick.h"
#include "app/ObjectPath.h"
#include "engine/core/Log.h"

namespace app {

void InspectorState::PickAt(const engine::Camera& camera, engine::Vec2 screenPoint) {
    selection_ = app::PickAt(camera, screenPoint);
}

void InspectorState::Step() {
    paused_ = true;
    stepPending_ = true;
}

bool InspectorState::TakeFrame() {
    if (!open_ || !paused_) {
        // A step left unspent is dropped, so pausing or reopening later does not let a stray frame
        // through.
        stepPending_ = false;
        return true;
    }
    return std::exchange(stepPending_, false);
}

std::string InspectorState::CopySelection() const {
    const engine::GameObject* object = selection_.get();
    if (!object) {
        return {};
    }
    engine::Log::Info("inspector: copied '" + PathOf(*object) + "' as stage JSON");
    return ObjectAsStageJson(*object).dump(2);
}

}  // namespace app
