/*
 * Owns a separate scene and hands out roots in it that are already inactive when the caller
 * receives them.
 */
#include "engine/scene/StageTemplates.h"

#include "engine/core/GameObject.h"

namespace engine {

StageTemplates::StageTemplates(Runtime& runtime) : scene_("Templates") {
    (void)runtime;
}

GameObject* StageTemplates::AddHolder(std::string name) {
    GameObject* holder = scene_.CreateGameObject(std::move(name));
    holder->SetActive(false);
    return holder;
}

}  // namespace engine
