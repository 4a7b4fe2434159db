/*
 * Fills a component registry with the engine's component types and asset kinds, grouped as one
 * module called "engine". The work is a fixed sequence of Register calls inside the callback given
 * to RegisterModule. Their order matters where a later type or asset kind builds on a base or on
 * enumeration names set up by an earlier call.
 */
#include "engine/scene/EngineComponents.h"

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/path/Path.h"
#include "engine/path/RoadMesh.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/BlobShadow.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/TextMesh.h"
#include "engine/rig/CameraRig.h"
#include "engine/scene/AnimatorControllerAsset.h"
#include "engine/scene/AudioClipAsset.h"
#include "engine/scene/MaterialAsset.h"
#include "engine/scene/MeshAsset.h"
#include "engine/scene/TextureAsset.h"

namespace engine {

// Instantiate looks component types up in the global registry and refuses a tree holding one that
// it cannot find there. Transform is the exception: Instantiate skips that lookup and copies the
// placement itself.
void RegisterEngineComponents(ComponentRegistry& registry) {
    registry.RegisterModule("engine", [](ComponentRegistry& r) {
        // No fields: stage files place objects with position, rotation and scale.
        r.Add<Transform>("Transform");
        RegisterAnimatorControllerAsset(r);
        RegisterAnimator(r);

        RegisterColliders(r);
        RegisterCharacterController(r);
        RegisterRigidbody(r);
        RegisterCharacterJoint(r);

        // Bases and enumeration names before the types and asset kinds that use them.
        RegisterRenderer(r);
        RegisterMeshRenderer(r);
        RegisterSkinnedMeshRenderer(r);
        RegisterMeshFilter(r);
        RegisterTextMesh(r);
        RegisterCamera(r);
        RegisterLight(r);
        RegisterBlobShadow(r);
        RegisterTextureAsset(r);
        RegisterMaterialAsset(r);
        RegisterMeshAsset(r);

        RegisterCameraRig(r);
        RegisterPathCreator(r);
        RegisterRoadMeshCreator(r);

        // An asset kind such as "sound" goes into the same registry as the component types.
        RegisterAudioSource(r);
        RegisterAudioClipAsset(r);

        RegisterParticleSystem(r);
    });
}

}  // namespace engine
