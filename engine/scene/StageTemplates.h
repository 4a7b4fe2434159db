#pragma once

#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"

#include <string>

namespace engine {

class GameObject;

// Keeps the templates of the loaded stages for the runtime's lifetime: object trees in a scene
// of their own, under one inactive holder per stage, so that no template is found, updated or
// rendered with the active scene, and none wakes up. Template roots keep their own active flag,
// which their copies take over.
class StageTemplates : public RuntimeModule {
public:
    explicit StageTemplates(Runtime& runtime);

    Scene& scene() { return scene_; }
    // A new inactive root of the template scene.
    GameObject* AddHolder(std::string name);

private:
    Scene scene_;
};

}  // namespace engine
