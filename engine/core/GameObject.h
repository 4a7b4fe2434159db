#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace engine {

class Scene;
class Transform;

// A scene object: name, tag, layer, active flag, a Transform and components.
class GameObject final : public Object {
public:
    // Creates an active object in the runtime's active scene, under `parent` if given.
    static GameObject* Create(std::string name = "GameObject", Transform* parent = nullptr);
    // The first active object with this name in the active scene, or none.
    static GameObject* Find(std::string_view name);
    // The first active object with this tag in the active scene, or none.
    static GameObject* FindWithTag(std::string_view tag);

    ~GameObject() override;

    Transform* transform() const { return transform_; }
    Scene* scene() const { return scene_; }

    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void SetLayer(int layer);

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        return static_cast<T*>(AddComponent(Component::Make<T>(std::forward<Args>(args)...)));
    }
    // Attaches a component built elsewhere (stage loading); runs Awake and OnEnable at once when
    // the object is active.
    Component* AddComponent(std::unique_ptr<Component> component);

    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    // This object, then its descendants depth first; inactive objects only on request.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    // This object, then its ancestors; inactive objects only on request.
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const;

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Calls visit(component) for each component in order, each under a HookScope, for engine
    // dispatchers (contacts, rendering) that run a hook on every component. The visit may add and
    // destroy components and objects: removed ones are skipped, added ones come last, and the
    // object itself cannot go while one of its components is being visited.
    template <class Visit>
    void ForEachComponent(Visit visit) {
        ForEachComponentWith(visit, nullptr);
    }
    // The same for the components whose type overrides `hook` only.
    template <class Visit>
    void ForEachComponent(Visit visit, Component::Hook hook) {
        ForEachComponentWith(visit, &hook);
    }

    // Runs OnDisable and OnDestroy on the whole subtree and removes it now. Prefer Destroy().
    void DestroyImmediate() override;

private:
    template <class Visit>
    void ForEachComponentWith(Visit& visit, const Component::Hook* hook);

    friend class Scene;
    friend class Transform;
    friend class Component;
    friend class HookScope;

    GameObject(Scene* scene, std::string name);
    void UpdateActiveInHierarchy();
    void RemoveComponent(Component* component);
    void CollectSubtree(std::vector<GameObject*>& out);
    std::size_t IndexOf(const Component* component) const;

    Scene* scene_;
    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroying_ = false;
    int hookDepth_ = 0;  // hooks of this object's components on the call stack
    std::size_t sceneSlot_ = 0;
};

// The first component of type T on an active object of the active scene, or none.
template <class T>
T* FindObjectOfType();

}  // namespace engine

#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"

namespace engine {

template <class Visit>
void GameObject::ForEachComponentWith(Visit& visit, const Component::Hook* hook) {
    for (std::size_t i = 0; i < components_.size(); ++i) {
        Component* component = components_[i].get();
        if (hook && !component->Overrides(*hook)) {
            continue;
        }
        {
            HookScope scope(*component);
            visit(*component);
        }
        // The visited component is still here (its scope refused its removal), but removals of
        // others may have moved it.
        if (components_[i].get() != component) {
            i = IndexOf(component);
        }
    }
}

template <class T>
T* GameObject::GetComponent() const {
    for (const auto& component : components_) {
        if (auto* found = dynamic_cast<T*>(component.get())) {
            return found;
        }
    }
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponents() const {
    std::vector<T*> out;
    for (const auto& component : components_) {
        if (auto* found = dynamic_cast<T*>(component.get())) {
            out.push_back(found);
        }
    }
    return out;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) {
        return nullptr;
    }
    if (T* own = GetComponent<T>()) {
        return own;
    }
    for (Transform* child : transform_->children()) {
        if (T* found = child->gameObject()->GetComponentInChildren<T>(includeInactive)) {
            return found;
        }
    }
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    auto visit = [&out, includeInactive](const GameObject* object, auto& self) -> void {
        if (!includeInactive && !object->activeInHierarchy()) {
            return;
        }
        for (const auto& component : object->components()) {
            if (auto* found = dynamic_cast<T*>(component.get())) {
                out.push_back(found);
            }
        }
        for (Transform* child : object->transform()->children()) {
            self(child->gameObject(), self);
        }
    };
    visit(this, visit);
    return out;
}

template <class T>
T* GameObject::GetComponentInParent(bool includeInactive) const {
    for (const Transform* at = transform_; at; at = at->parent()) {
        const GameObject* object = at->gameObject();
        if (!includeInactive && !object->activeInHierarchy()) {
            continue;
        }
        if (T* found = object->GetComponent<T>()) {
            return found;
        }
    }
    return nullptr;
}

template <class T>
T* Component::GetComponent() const {
    return gameObject_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return gameObject_->GetComponentInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent(bool includeInactive) const {
    return gameObject_->GetComponentInParent<T>(includeInactive);
}
template <class T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
    return gameObject_->GetComponentsInChildren<T>(includeInactive);
}

template <class T>
T* FindObjectOfType() {
    Runtime* runtime = Runtime::TryCurrent();
    if (!runtime) {
        return nullptr;
    }
    for (Transform* root : runtime->ActiveScene().roots()) {
        if (T* found = root->gameObject()->GetComponentInChildren<T>(false)) {
            return found;
        }
    }
    return nullptr;
}

}  // namespace engine
