#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/math/Math.h"

#include <cstdint>
#include <vector>

namespace engine {

class ComponentRegistry;

class Transform;

// Where a camera stands and looks, and its vertical field of view in degrees.
struct CameraPose {
    Vec3 position{0.0f};
    Quat rotation = math::Identity();
    float fieldOfView = 60.0f;
};

// A camera placement the CameraBrain can show: it stands at its follow target plus an offset (or
// at its own transform without one) and looks at its look-at target plus an offset (or along its
// own rotation without one). Virtual cameras never draw and never move their own transforms.
//
// Each offset is measured in a space of its own: World (the world's axes: the camera keeps its
// compass direction however the target turns) or Target (the axes of that offset's own target,
// rotated with it but not scaled: a chase camera stays behind a runner through a curve and looks
// ahead of it). A follow offset of (0, 6, -8) in Target space stands 6 above and 8 behind the
// target; a look-at offset of (0, 1, 4) in Target space looks at a point 1 up and 4 ahead of it.
// The camera's height follows its follow target's; a target that stays on the ground (a child
// kept there, see the game's GroundAnchor) keeps the camera level while the character jumps.
//
// Of the enabled virtual cameras on active objects the brain shows the one with the highest
// priority; among equal priorities the one enabled most recently.
class VirtualCamera : public Component {
public:
    // How an offset is measured: in world axes, or in its target's axes (turning with it, as a
    // chase camera does).
    enum class OffsetSpace { World, Target };

    int priority = 10;
    Ref<Transform> follow;
    Vec3 followOffset{0.0f};
    OffsetSpace followOffsetSpace = OffsetSpace::World;
    Ref<Transform> lookAt;
    Vec3 lookAtOffset{0.0f};
    OffsetSpace lookAtOffsetSpace = OffsetSpace::World;
    float fieldOfView = 60.0f;

    CameraPose State() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class CameraRigModule;
    std::uint64_t enabledStamp_ = 0;
};

// On the object of the main camera: every frame after LateUpdate it picks the live virtual
// camera and writes the shown pose into its own transform and the Camera's field of view (when
// it has a Camera). A change of live camera is blended over `defaultBlend` (ease in and out
// over 2 s unless changed); a blend of style Cut or time 0 jumps at once. The first live camera
// is shown at once. A change during a blend starts a new blend from the pose shown.
//
// Kick() jolts the view for a moment (a hit, a crash): the camera is pushed by the offset, then
// swings back through it and settles on the shown pose by the end of the duration. The kick is
// added to the transform only; pose() stays the virtual cameras' pose.
class CameraBrain : public Component {
public:
    enum class BlendStyle { Cut, EaseInOut, Linear };
    struct Blend {
        BlendStyle style = BlendStyle::EaseInOut;
        float time = 2.0f;
    };

    Blend defaultBlend;

    VirtualCamera* ActiveVirtualCamera() const { return live_.get(); }
    bool IsBlending() const { return blending_; }
    // The pose written last.
    const CameraPose& pose() const { return pose_; }

    // Starts a kick of `offset` (world units) lasting `duration` seconds, replacing one still
    // running; nothing for a duration of 0 or less.
    void Kick(const Vec3& offset, float duration);
    // The kick's share of the camera's position now; zero when none runs.
    Vec3 KickOffset() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class CameraRigModule;
    void UpdateView(VirtualCamera* best, float deltaTime);
    void Apply();

    Ref<VirtualCamera> live_;
    Ref<VirtualCamera> from_;
    CameraPose fromPose_;
    CameraPose pose_;
    bool hasShown_ = false;
    bool blending_ = false;
    float blendElapsed_ = 0.0f;
    Blend blend_;
    Vec3 kick_{0.0f};
    float kickDuration_ = 0.0f;
    float kickElapsed_ = 0.0f;
};

// The runtime's virtual cameras and brains; runs the brains in FramePhase::AfterLateUpdate.
class CameraRigModule : public RuntimeModule {
public:
    explicit CameraRigModule(Runtime& runtime);
    ~CameraRigModule() override;
    CameraRigModule(const CameraRigModule&) = delete;
    CameraRigModule& operator=(const CameraRigModule&) = delete;

    // The camera a brain would go live with now, or none.
    VirtualCamera* Best() const;

private:
    friend class VirtualCamera;
    friend class CameraBrain;

    void Add(VirtualCamera* camera);
    void Remove(VirtualCamera* camera);
    void Add(CameraBrain* brain);
    void Remove(CameraBrain* brain);
    void Run(float deltaTime);

    Runtime& runtime_;
    int systemId_;
    std::vector<Ref<VirtualCamera>> cameras_;
    std::vector<Ref<CameraBrain>> brains_;
    std::uint64_t nextStamp_ = 1;
};

// Registers VirtualCamera and CameraBrain for stage files; the brain's default blend reads as
// "defaultBlend.style" and "defaultBlend.time".
void RegisterCameraRig(ComponentRegistry& registry);

}  // namespace engine
