#pragma once

#include "engine/core/TransformSiblings.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

class GameObject;
class Transform;

// Owns the scene objects of one stage; roots are kept in order.
class Scene {
public:
    explicit Scene(std::string name);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    GameObject* CreateGameObject(std::string name, Transform* parent = nullptr);
    const std::vector<Transform*>& roots() const { return roots_.items(); }
    std::size_t objectCount() const { return objects_.size(); }
    // Destroys every object now, running their destruction hooks.
    void Clear();

private:
    friend class GameObject;
    friend class Transform;

    void Remove(GameObject* object);

    std::string name_;
    std::vector<std::unique_ptr<GameObject>> objects_;
    TransformSiblings roots_;
};

}  // namespace engine
