/*
 * Starts two independent timelines on the camera's target, the travel and the delayed colour
 * cycle, and then leaves them to the tween system. Update() adds only the optional test drift.
 */
#include "game/zombie/VCamTarget1.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/reflect/ComponentRegistry.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tween.h"
#include "game/zombie/MaterialColorChanger.h"

namespace game {

void VCamTarget1::Start() {
    engine::Component::Start();
    engine::Tween::Move(transform(), destination, duration).SetEase(engine::Ease::InBack);
    // The callback uses this, so the sequence is created on the component and not on the
    // transform. The colour changer is tested when the delay ends, so it may be assigned or
    // disappear before then.
    engine::Sequence::Create(this).InsertCallback(GroundColorDelay, [this] {
        if (groundColorChanger) {
            groundColorChanger->StartSequence();
        }
    });
}

void VCamTarget1::Update() {
    engine::Component::Update();
    if (debugMoving) {
        engine::Vec3 position = transform()->localPosition();
        // Scaled by the frame time, so the drift does not depend on the frame rate: at speed 3, a
        // frame of 0.02 s moves it 0.06 units.
        position.z += engine::Time::deltaTime() * debugMovingSpeed;
        transform()->SetLocalPosition(position);
    }
}

void RegisterVCamTarget1(engine::ComponentRegistry& registry) {
    registry.Add<VCamTarget1>("VCamTarget1")
        .Field("destination", &VCamTarget1::destination,
               "world point the camera target travels to at start-up")
        .Field("duration", &VCamTarget1::duration, "seconds the travel takes")
        .Range(0, 3600)
        .Field("groundColorChanger", &VCamTarget1::groundColorChanger,
               "the ground's colour cycle, started 33 s after start-up")
        .Field("debugMoving", &VCamTarget1::debugMoving,
               "test switch: the target also drifts along its local z")
        .Field("debugMovingSpeed", &VCamTarget1::debugMovingSpeed,
               "speed of the test drift, units per second")
        .Range(-10000, 10000);
}

}  // namespace game
