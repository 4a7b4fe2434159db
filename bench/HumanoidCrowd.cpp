/*
 * Fills the current scene with a grid of humanoids, a ground, a light and a tagged camera, so that
 * the rendering benchmarks draw the same picture. All the characters share one animator
 * controller, and their index alone decides place, look and animation, which makes each build of a
 * given size alike.
 */
#include "HumanoidCrowd.h"

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/DataAsset.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Primitives.h"
#include "game/character/HumanoidBody.h"
#include "game/character/HumanoidClips.h"
#include "game/character/HumanoidLooks.h"

#include <string>

namespace bench {

void BuildHumanoidCrowd(int characters) {
    auto* controller = engine::DataAssets::Create<engine::AnimatorController>();
    controller->AddBool("isDancing");
    controller->AddState("Run", 0.8f, true, "", std::string(game::humanoid_clips::kRun));
    controller->AddState("Dance", 1.2f, true, "", std::string(game::humanoid_clips::kDance));
    // There is no transition back, so a character that has started to dance keeps dancing.
    controller->AddTransition("Run", "Dance", {engine::AnimatorCondition::If("isDancing")});
    const int looks = static_cast<int>(game::HumanoidLooks().size());
    constexpr int kColumns = 15;
    for (int i = 0; i < characters; ++i) {
        engine::GameObject* character = engine::GameObject::Create("Character");
        // Kept inactive until the controller and the variant are set, so that the components
        // become active with their final settings.
        character->SetActive(false);
        // Fifteen abreast, centred on x = 0: character 0 stands at x = -5.6, z = 6 and character
        // 14 at x = 5.6, while character 15 opens the next row at z = 6.8.
        character->transform()->SetPosition(
            engine::Vec3(0.8f * static_cast<float>(i % kColumns - kColumns / 2), 0.0f,
                         6.0f + 0.8f * static_cast<float>(i / kColumns)));
        auto* animator = character->AddComponent<engine::Animator>();
        animator->SetController(controller);
        character->AddComponent<game::HumanoidBody>()->variant = i % looks;
        character->SetActive(true);
        // As 15 columns divide by 3, the dancers fill whole columns, the first at x = -5.6 and the
        // next at x = -3.2.
        animator->SetBool("isDancing", i % 3 == 0);
    }
    engine::GameObject* ground = engine::CreatePrimitive(engine::PrimitiveType::Plane);
    ground->transform()->SetLocalScale(engine::Vec3(4.0f, 1.0f, 8.0f));
    ground->transform()->SetPosition(engine::Vec3(0.0f, 0.0f, 20.0f));

    engine::GameObject* sun = engine::GameObject::Create("Sun");
    sun->AddComponent<engine::Light>();
    sun->transform()->SetEulerAngles(engine::Vec3(50.0f, -30.0f, 0.0f));

    engine::GameObject* eye = engine::GameObject::Create("Camera");
    eye->SetTag(engine::Camera::kMainCameraTag);
    auto* camera = eye->AddComponent<engine::Camera>();
    camera->clearFlags = engine::Camera::ClearFlags::Skybox;
    camera->fog = true;
    camera->fogStartDistance = 20.0f;
    camera->fogEndDistance = 60.0f;
    eye->transform()->SetPosition(engine::Vec3(0.0f, 6.0f, -2.0f));
    // Must follow SetPosition, since the direction depends on where the eye stands: 6 down over 16
    // ahead, a pitch of about 21 degrees.
    eye->transform()->LookAt(engine::Vec3(0.0f, 0.0f, 14.0f));
}

}  // namespace bench
