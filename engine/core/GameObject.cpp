#include "engine/core/GameObject.h"

#include "engine/core/Check.h"
#include "engine/core/Log.h"

#include <algorithm>

namespace engine {

GameObject::GameObject(Scene* scene, std::string name) : scene_(scene) {
    SetName(std::move(name));
    auto transform = Component::Make<Transform>();
    transform->gameObject_ = this;
    transform_ = transform.get();
    components_.push_back(std::move(transform));
    transform_->awoken_ = true;
}

GameObject::~GameObject() = default;

GameObject* GameObject::Create(std::string name, Transform* parent) {
    return Runtime::Current().ActiveScene().CreateGameObject(std::move(name), parent);
}

namespace {
// The first active object, parents before children, for which `matches` holds.
template <class Predicate>
GameObject* FindActive(Predicate matches) {
    Runtime* runtime = Runtime::TryCurrent();
    if (!runtime) {
        return nullptr;
    }
    GameObject* found = nullptr;
    auto visit = [&](Transform* at, auto& self) -> void {
        if (found || !at->gameObject()->activeInHierarchy()) {
            return;
        }
        if (matches(*at->gameObject())) {
            found = at->gameObject();
            return;
        }
        for (Transform* child : at->children()) {
            self(child, self);
        }
    };
    for (Transform* root : runtime->ActiveScene().roots()) {
        visit(root, visit);
    }
    return found;
}
}  // namespace

GameObject* GameObject::Find(std::string_view name) {
    return FindActive([name](const GameObject& object) { return object.name() == name; });
}

GameObject* GameObject::FindWithTag(std::string_view tag) {
    return FindActive([tag](const GameObject& object) { return object.CompareTag(tag); });
}

void GameObject::SetLayer(int layer) {
    if (layer < 0 || layer > 31) {
        Log::Warning(Log::Compose("GameObject '{0}': layer {1} is outside 0..31", name(), layer));
        return;
    }
    layer_ = layer;
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active || destroying_) {
        return;
    }
    activeSelf_ = active;
    UpdateActiveInHierarchy();
}

void GameObject::CollectSubtree(std::vector<GameObject*>& out) {
    out.push_back(this);
    for (Transform* child : transform_->children()) {
        child->gameObject()->CollectSubtree(out);
    }
}

void GameObject::UpdateActiveInHierarchy() {
    // Flags first for the whole subtree, then hooks parent first, so that a hook sees a
    // consistent hierarchy.
    std::vector<GameObject*> subtree;
    CollectSubtree(subtree);
    std::vector<Ref<GameObject>> changed;
    for (GameObject* object : subtree) {
        const Transform* parent = object->transform_->parent();
        bool active = object->activeSelf_ && (!parent || parent->gameObject()->activeInHierarchy_);
        if (active != object->activeInHierarchy_) {
            object->activeInHierarchy_ = active;
            changed.emplace_back(object);
        }
    }
    // Hooks may destroy objects further down the list; each is looked up again when its turn
    // comes, and reads its flag then, as a hook may have changed it since.
    for (const Ref<GameObject>& ref : changed) {
        GameObject* object = ref.get();
        if (!object) {
            continue;
        }
        object->ForEachComponent([object](Component& component) {
            if (object->activeInHierarchy_) {
                component.RunAwake();
            } else {
                component.StopAllRoutines();
            }
            component.RefreshLiveState();
        });
    }
}

Component* GameObject::AddComponent(std::unique_ptr<Component> component) {
    if (!component || destroying_) {
        return nullptr;
    }
    Component* added = component.get();
    added->gameObject_ = this;
    components_.push_back(std::move(component));
    if (activeInHierarchy_) {
        added->RunAwake();
        added->RefreshLiveState();
    }
    return added;
}

std::size_t GameObject::IndexOf(const Component* component) const {
    auto it = std::find_if(components_.begin(), components_.end(),
                           [component](const auto& owned) { return owned.get() == component; });
    return static_cast<std::size_t>(it - components_.begin());
}

void GameObject::RemoveComponent(Component* component) {
    const std::size_t index = IndexOf(component);
    if (index < components_.size()) {
        components_.erase(components_.begin() + static_cast<std::ptrdiff_t>(index));
    }
}

void GameObject::DestroyImmediate() {
    if (destroying_) {
        return;
    }
    std::vector<GameObject*> subtree;
    CollectSubtree(subtree);
    for (GameObject* object : subtree) {
        ENGINE_CHECK(object->hookDepth_ == 0,
                     Log::Compose("DestroyImmediate of '{0}' while hooks of '{1}' run; use "
                                  "Destroy() during hooks",
                                  name(), object->name()));
    }
    for (GameObject* object : subtree) {
        object->destroying_ = true;
    }
    // From here the subtree is fixed: its objects refuse to be destroyed again, moved away or
    // given new children, components or parents, so the list stays true while hooks run.
    // All objects stop first, then all are told they go, then they go.
    for (GameObject* object : subtree) {
        object->ForEachComponent([](Component& component) {
            component.destroying_ = true;
            component.RefreshLiveState();
            component.StopAllRoutines();
        });
    }
    for (GameObject* object : subtree) {
        object->ForEachComponent([object](Component& component) {
            if (component.awoken_ && &component != object->transform_) {
                component.OnDestroy();
            }
        });
    }
    transform_->DetachFromParent();
    Scene* scene = scene_;
    for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
        scene->Remove(*it);
    }
}

}  // namespace engine
