/*
 * Owns the objects in an array without a fixed order and keeps the root transforms in an ordered
 * list. Each object records its slot, so Remove finds it without a search and fills the gap with
 * the last one. Clear destroys from the last root backwards.
 */
#include "engine/core/Scene.h"

#include "engine/core/GameObject.h"

namespace engine {

Scene::Scene(std::string name) : name_(std::move(name)) {}

Scene::~Scene() {
    Clear();
}

GameObject* Scene::CreateGameObject(std::string name, Transform* parent) {
    auto object = std::unique_ptr<GameObject>(new GameObject(this, std::move(name)));
    GameObject* created = object.get();
    created->sceneSlot_ = objects_.size();
    objects_.push_back(std::move(object));
    roots_.Append(created->transform());
    if (parent) {
        created->transform()->SetParent(parent, false);
    }
    return created;
}

void Scene::Remove(GameObject* object) {
    std::size_t slot = object->sceneSlot_;
    if (slot >= objects_.size() || objects_[slot].get() != object) {
        return;
    }
    // Keeps the object alive until the array is consistent again; it is freed on return.
    std::unique_ptr<GameObject> removed = std::move(objects_[slot]);
    if (slot + 1 != objects_.size()) {
        objects_[slot] = std::move(objects_.back());
        // Removing slot 1 of 4 moves the object from slot 3 there, so its record must follow.
        objects_[slot]->sceneSlot_ = slot;
    }
    objects_.pop_back();
}

void Scene::Clear() {
    while (!roots_.empty()) {
        Transform* last = roots_.items().back();
        last->gameObject()->DestroyImmediate();
        // Refused when it is already being destroyed (Clear from one of its hooks); compared
        // before use, as a destroyed root is freed.
        if (!roots_.empty() && roots_.items().back() == last) {
            roots_.Remove(last);
        }
    }
    objects_.clear();
}

}  // namespace engine
