/*
 * Chooses which virtual camera is shown and moves the real camera to it. Virtual cameras and
 * brains enter the module's lists when enabled and leave when disabled; once a frame Run picks the
 * best camera and hands it to each brain. The brain asks that camera for its State, blends from
 * the former view if the choice changed, and Apply writes the result, plus any kick, to its own
 * transform and Camera.
 */
#include "engine/rig/CameraRig.h"

#include "engine/core/GameObject.h"
#include "engine/reflect/ComponentRegistry.h"
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>

namespace engine {

// Computed afresh on each call from the targets' present transforms, with no smoothing. With the
// follow target at (10, 0, 5) and an offset of (0, 6, -8), World space gives (10, 6, -3); in
// Target space a target turned 180° about y gives (10, 6, 13).
CameraPose VirtualCamera::State() const {
    CameraPose pose;
    pose.fieldOfView = fieldOfView;
    pose.position = transform()->position();
    pose.rotation = transform()->rotation();
    if (const Transform* target = follow.get()) {
        const Vec3 offset = followOffsetSpace == OffsetSpace::Target
                                ? target->rotation() * followOffset
                                : followOffset;
        pose.position = target->position() + offset;
    }
    // Has to come after the follow step, because the direction is measured from the final
    // position.
    if (const Transform* target = lookAt.get()) {
        const Vec3 offset = lookAtOffsetSpace == OffsetSpace::Target
                                ? target->rotation() * lookAtOffset
                                : lookAtOffset;
        const Vec3 toTarget = target->position() + offset - pose.position;
        // Within about a millionth of a unit the direction is meaningless and could not be
        // normalised, so the camera's own rotation stays. The limit is squared, as the dot product
        // is.
        if (glm::dot(toTarget, toTarget) > 1e-12f) {
            pose.rotation = math::LookRotation(toTarget);
        }
    }
    return pose;
}

void VirtualCamera::OnEnable() {
    Component::OnEnable();
    Runtime::Current().Module<CameraRigModule>().Add(this);
}

void VirtualCamera::OnDisable() {
    Component::OnDisable();
    Runtime::Current().Module<CameraRigModule>().Remove(this);
}

void CameraBrain::OnEnable() {
    Component::OnEnable();
    Runtime::Current().Module<CameraRigModule>().Add(this);
}

void CameraBrain::OnDisable() {
    Component::OnDisable();
    Runtime::Current().Module<CameraRigModule>().Remove(this);
}

// Resets the clock, so a new kick starts at full strength rather than adding to the old one.
void CameraBrain::Kick(const Vec3& offset, float duration) {
    if (duration <= 0.0f) {
        return;
    }
    kick_ = offset;
    kickDuration_ = duration;
    kickElapsed_ = 0.0f;
}

Vec3 CameraBrain::KickOffset() const {
    // Also covers the state before any kick, where both times are 0 and the division below would
    // be 0 / 0.
    if (kickElapsed_ >= kickDuration_) {
        return Vec3(0.0f);
    }
    // A swing and a half that dies away with the square of the time left.
    const float s = kickElapsed_ / kickDuration_;
    // At s = 0 the offset is whole; at s = 1/3 the cosine is -1 and the factor (2/3)², so the view
    // stands about 0.44 of the kick on the other side; at s = 2/3 it is back by 0.11, and it
    // reaches 0 at the end.
    return kick_ * ((1.0f - s) * (1.0f - s) * std::cos(3.0f * math::kPi * s));
}

// Runs once per frame per brain. When `best` is null the camera already live stays live, so
// disabling the last virtual camera leaves the view following it for as long as it exists.
void CameraBrain::UpdateView(VirtualCamera* best, float deltaTime) {
    kickElapsed_ = std::min(kickElapsed_ + deltaTime, kickDuration_);
    if (best && best != live_.get()) {
        // Nothing has been shown before the first camera, so there is no pose to blend from. A
        // time of 0 or less also cuts, which keeps the division by blend_.time below valid.
        const bool cut =
            !hasShown_ || defaultBlend.style == BlendStyle::Cut || defaultBlend.time <= 0.0f;
        // A blend in progress is continued from what is on screen now, not from its source.
        from_ = blending_ ? Ref<VirtualCamera>() : live_;
        fromPose_ = pose_;
        live_ = Ref<VirtualCamera>(best);
        // Copied, so changing defaultBlend during a blend affects the next one only.
        blend_ = defaultBlend;
        blending_ = !cut;
        blendElapsed_ = 0.0f;
        // The frame of the change counts as the start of the blend, so the view does not jump
        // ahead by a frame's time.
        deltaTime = 0.0f;
    }
    // The live camera was destroyed or there never was one: the transform is left as it stands,
    // and no kick is applied.
    if (!live_) {
        blending_ = false;
        return;
    }
    const CameraPose target = live_->State();
    if (!blending_) {
        pose_ = target;
        hasShown_ = true;
        Apply();
        return;
    }
    blendElapsed_ += deltaTime;
    // The old camera is read again each frame, so its view keeps moving while it fades out. If it
    // is destroyed midway, or the blend began from an interrupted one, fromPose_ stays fixed at
    // its last value.
    if (from_) {
        fromPose_ = from_->State();
    }
    // Frame times summed in floats fall a hair short of the blend time; that counts as done.
    const float t = math::Clamp01(blendElapsed_ / blend_.time + 1e-5f);
    // The eased weight starts and ends with zero slope: t = 0.25 gives 0.0625 × 2.5 ≈ 0.16, t =
    // 0.5 gives 0.5.
    const float w = blend_.style == BlendStyle::Linear ? t : t * t * (3.0f - 2.0f * t);
    pose_.position = glm::mix(fromPose_.position, target.position, w);
    pose_.rotation = glm::slerp(fromPose_.rotation, target.rotation, w);
    pose_.fieldOfView = math::LerpUnclamped(fromPose_.fieldOfView, target.fieldOfView, w);
    if (t >= 1.0f) {
        blending_ = false;
        from_.Reset();
    }
    Apply();
}

// The kick is added here and not to pose_, so a blend that starts during a kick does not carry the
// jolt into its starting pose.
void CameraBrain::Apply() {
    transform()->SetPositionAndRotation(pose_.position + KickOffset(), pose_.rotation);
    if (auto* camera = GetComponent<Camera>()) {
        camera->fieldOfView = pose_.fieldOfView;
    }
}

CameraRigModule::CameraRigModule(Runtime& runtime)
    : runtime_(runtime),
      systemId_(runtime.AddSystem(FramePhase::AfterLateUpdate, SystemOrder::CameraRig,
                                  [this](float deltaTime) { Run(deltaTime); })) {}

// The registered callback holds `this`, so it must be gone before the module is.
CameraRigModule::~CameraRigModule() {
    runtime_.RemoveSystem(systemId_);
}

// Removing first keeps a camera from being listed twice. The fresh stamp makes it the latest
// enabled: of two with equal priority stamped 1 and 2 the second leads, until the first is enabled
// again and gets 3.
void CameraRigModule::Add(VirtualCamera* camera) {
    Remove(camera);
    camera->enabledStamp_ = nextStamp_++;
    cameras_.emplace_back(camera);
}

void CameraRigModule::Remove(VirtualCamera* camera) {
    // Entries of destroyed cameras are cleared along the way, which is why Best and Run still test
    // each reference between removals.
    std::erase_if(cameras_, [camera](const Ref<VirtualCamera>& entry) {
        return !entry || entry.get() == camera;
    });
}

void CameraRigModule::Add(CameraBrain* brain) {
    Remove(brain);
    brains_.emplace_back(brain);
}

void CameraRigModule::Remove(CameraBrain* brain) {
    std::erase_if(
        brains_, [brain](const Ref<CameraBrain>& entry) { return !entry || entry.get() == brain; });
}

// Stamps are unique among listed cameras, so ties in priority are always settled and the order of
// the list does not matter.
VirtualCamera* CameraRigModule::Best() const {
    VirtualCamera* best = nullptr;
    for (const Ref<VirtualCamera>& entry : cameras_) {
        VirtualCamera* camera = entry.get();
        if (!camera) {
            continue;
        }
        if (!best || camera->priority > best->priority ||
            (camera->priority == best->priority && camera->enabledStamp_ > best->enabledStamp_)) {
            best = camera;
        }
    }
    return best;
}

void CameraRigModule::Run(float deltaTime) {
    VirtualCamera* best = Best();
    // Brains only write their own transforms, so the list cannot change during the pass.
    for (const Ref<CameraBrain>& brain : brains_) {
        if (brain) {
            brain->UpdateView(best, deltaTime);
        }
    }
}

// The strings are the names stage files use, so renaming one breaks existing content. The blend
// settings sit in a nested struct and are therefore exposed through getter and setter pairs
// instead of member pointers.
void RegisterCameraRig(ComponentRegistry& registry) {
    using Space = VirtualCamera::OffsetSpace;
    registry.AddEnum<Space>("VirtualCamera.OffsetSpace",
                            {{"World", Space::World}, {"Target", Space::Target}});
    using Style = CameraBrain::BlendStyle;
    registry.AddEnum<Style>(
        "CameraBrain.BlendStyle",
        {{"Cut", Style::Cut}, {"EaseInOut", Style::EaseInOut}, {"Linear", Style::Linear}});
    registry.Add<VirtualCamera>("VirtualCamera")
        .Field("priority", &VirtualCamera::priority,
               "the live camera is the enabled one with the highest priority")
        .Field("follow", &VirtualCamera::follow,
               "target the camera stands by; empty: it stands at its own transform")
        .Field("followOffset", &VirtualCamera::followOffset,
               "where the camera stands from the follow target, in followOffsetSpace")
        .Field("followOffsetSpace", &VirtualCamera::followOffsetSpace,
               "axes of followOffset: World, or Target (turns with the target)")
        .Field("lookAt", &VirtualCamera::lookAt,
               "target the camera looks at; empty: it looks along its own rotation")
        .Field("lookAtOffset", &VirtualCamera::lookAtOffset,
               "point looked at from the look-at target, in lookAtOffsetSpace")
        .Field("lookAtOffsetSpace", &VirtualCamera::lookAtOffsetSpace,
               "axes of lookAtOffset: World, or Target (turns with the target)")
        .Field("fieldOfView", &VirtualCamera::fieldOfView,
               "vertical field of view in degrees while this camera is live")
        .Range(1, 179);
    registry.Add<CameraBrain>("CameraBrain")
        .Property(
            "defaultBlend.style", [](const CameraBrain& brain) { return brain.defaultBlend.style; },
            [](CameraBrain& brain, Style style) { brain.defaultBlend.style = style; },
            "how a change of live camera moves the view: Cut, EaseInOut, Linear")
        .Property(
            "defaultBlend.time", [](const CameraBrain& brain) { return brain.defaultBlend.time; },
            [](CameraBrain& brain, float time) { brain.defaultBlend.time = time; },
            "seconds a change of live camera takes; 0 cuts")
        .Range(0, 3600);
}

}  // namespace engine
