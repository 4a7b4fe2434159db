/*
 * Copies object trees and component fields through the registry's type descriptions. CopyTree
 * first checks that the whole tree can be copied, then creates objects and components while
 * recording each original with its copy, and only then fills in fields, using that record to
 * redirect references. The root stays inactive through all of this. The two Instantiate overloads
 * then attach and place it, and Activate switches it on last, so hooks of the copy meet finished
 * data.
 */
#include "engine/scene/Instantiate.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/reflect/ComponentRegistry.h"

#include <typeindex>
#include <unordered_map>

namespace engine {
namespace {

using CopyMap = std::unordered_map<const Object*, Object*>;

// typeid on a reference to a polymorphic object gives its dynamic type, so a derived component
// finds its own entry rather than its base's.
const ComponentType* TypeOf(const ComponentRegistry& registry, const Component& component) {
    return registry.Find(std::type_index(typeid(component)));
}

// Lists a parent before its children, with the root at index 0. CopyTree relies on this order to
// find a parent's copy already made.
void CollectSubtree(const GameObject& object, std::vector<const GameObject*>& out) {
    out.push_back(&object);
    for (const Transform* child : object.transform()->children()) {
        CollectSubtree(*child->gameObject(), out);
    }
}

// Swaps references to copied originals for their copies, descending into arrays, nested ones
// included. A null reference or one that leads out of the tree is not in the map and stays as it
// is.
FieldValue Remap(FieldValue value, const CopyMap& copies) {
    if (auto* elements = std::get_if<FieldValue::Array>(&value.data)) {
        for (FieldValue& element : *elements) {
            element = Remap(std::move(element), copies);
        }
    } else if (auto* object = std::get_if<Object*>(&value.data)) {
        auto it = copies.find(*object);
        if (it != copies.end()) {
            *object = it->second;
        }
    }
    return value;
}

// The copied tree, its root still inactive and without a parent.
GameObject* CopyTree(const GameObject& original) {
    Runtime* runtime = Runtime::TryCurrent();
    if (!runtime) {
        Log::Error(Log::Compose("Instantiate '{0}': no runtime exists", original.name()));
        return nullptr;
    }
    const ComponentRegistry& registry = ComponentRegistry::Global();
    std::vector<const GameObject*> subtree;
    CollectSubtree(original, subtree);
    // Checks the whole tree before anything is created, so a refusal leaves no half-made copy in
    // the scene.
    for (const GameObject* object : subtree) {
        for (const auto& component : object->components()) {
            if (component.get() == object->transform()) {
                continue;
            }
            const ComponentType* type = TypeOf(registry, *component);
            if (!type || !type->addable()) {
                const Component& odd = *component;
                Log::Error(Log::Compose(
                    "Instantiate '{0}': a component of '{1}' has an unregistered type ({2})",
                    original.name(), object->name(), typeid(odd).name()));
                return nullptr;
            }
        }
    }

    struct Pair {
        const Component* from;
        Component* to;
        const ComponentType* type;
    };
    CopyMap copies;
    std::vector<GameObject*> made;
    std::vector<Pair> pairs;
    for (std::size_t i = 0; i < subtree.size(); ++i) {
        const GameObject& from = *subtree[i];
        Transform* parent = nullptr;
        // The root is skipped because its parent lies outside the copied tree and has no entry in
        // the map.
        if (i > 0) {
            parent = static_cast<Transform*>(copies.at(from.transform()->parent()));
        }
        GameObject* copy = runtime->ActiveScene().CreateGameObject(from.name(), parent);
        // Must come before any component is added: children made below an inactive root are
        // inactive too, which holds back Awake and OnEnable until fields and placement are set.
        if (i == 0) {
            copy->SetActive(false);
        }
        made.push_back(copy);
        copy->SetTag(from.tag());
        copy->SetLayer(from.layer());
        copy->transform()->SetLocalPosition(from.transform()->localPosition());
        copy->transform()->SetLocalRotation(from.transform()->localRotation());
        copy->transform()->SetLocalScale(from.transform()->localScale());
        // Object, transform and components are recorded separately, since a field may refer to any
        // of them.
        copies[&from] = copy;
        copies[from.transform()] = copy->transform();
        for (const auto& component : from.components()) {
            if (component.get() == from.transform()) {
                continue;
            }
            const ComponentType* type = TypeOf(registry, *component);
            std::unique_ptr<Component> created = type->Create();
            created->SetEnabled(component->enabled());
            Component* added = copy->AddComponent(std::move(created));
            copies[component.get()] = added;
            pairs.push_back({component.get(), added, type});
        }
    }
    // Needs a pass of its own, because a field may refer to something later in the tree. If the
    // root points at a component of its child, that component's copy exists only once the loop
    // above has ended.
    for (const Pair& pair : pairs) {
        for (const FieldDescription* field : pair.type->AllFields()) {
            field->set(*pair.to, Remap(field->get(*pair.from), copies));
        }
    }
    // Starts at 1: the root's own flag is left to Activate, after the caller has placed the copy.
    for (std::size_t i = 1; i < subtree.size(); ++i) {
        made[i]->SetActive(subtree[i]->activeSelf());
    }
    return made.front();
}

// Null when a hook of the copy destroyed it at once.
GameObject* Activate(GameObject& copy, const GameObject& original) {
    // SetActive can run hooks that destroy the copy; the Ref then reads as null, where a plain
    // pointer would dangle.
    Ref<GameObject> kept(&copy);
    copy.SetActive(original.activeSelf());
    return kept.get();
}

}  // namespace

GameObject* Instantiate(const GameObject& original, Transform* parent) {
    GameObject* copy = CopyTree(original);
    if (!copy) {
        return nullptr;
    }
    copy->transform()->SetParent(parent, false);
    return Activate(*copy, original);
}

GameObject* Instantiate(const GameObject& original, Transform* parent, const Vec3& position,
                        const Quat& rotation) {
    GameObject* copy = CopyTree(original);
    if (!copy) {
        return nullptr;
    }
    copy->transform()->SetParent(parent, false);
    // The world placement is set after parenting, since a later change of parent that keeps local
    // values would move the copy.
    copy->transform()->SetPositionAndRotation(position, rotation);
    return Activate(*copy, original);
}

// Unlike Instantiate, this does no remapping, so a reference to a sibling component still leads to
// the original's sibling.
bool CopyDeclaredFields(const Component& from, Component& to) {
    if (typeid(from) != typeid(to)) {
        return false;
    }
    const ComponentType* type = ComponentRegistry::Global().Find(std::type_index(typeid(from)));
    if (!type) {
        return false;
    }
    for (const FieldDescription& field : type->declaredFields()) {
        field.set(to, field.get(from));
    }
    return true;
}

}  // namespace engine
