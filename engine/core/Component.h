#pragma once

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

class GameObject;
class Transform;
class Collider;
struct Collision;
struct ControllerColliderHit;

// A behaviour attached to a scene object. The runtime calls the hooks below; all are empty by
// default and overrides call the base first.
//
// Order: Awake when the object is first active; OnEnable whenever the component becomes active
// and enabled; Start once, before its first FixedUpdate or Update; OnDisable when it stops being
// active and enabled; OnDestroy when it is removed.
//
// Hooks may create, activate, deactivate, reparent and destroy objects and components; every
// dispatch copes with the change. Two things are refused with a failed check (Check.h), since
// the hook's caller would be left in freed memory: DestroyImmediate of a component or object
// whose own hooks are running (use Destroy() during hooks), and moving an object into or out of
// a subtree that is being destroyed.
class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    // The hooks a component type overrides. The runtime walks, for each frame hook, only the
    // components that have it, and contacts are told only to those that have their hook, so the
    // many components with none (colliders, bodies, renderers) cost nothing there.
    enum Hook : std::uint16_t {
        kFixedUpdateHook = 1 << 0,
        kUpdateHook = 1 << 1,
        kLateUpdateHook = 1 << 2,
        kTriggerEnterHook = 1 << 3,
        kTriggerStayHook = 1 << 4,
        kTriggerExitHook = 1 << 5,
        kCollisionEnterHook = 1 << 6,
        kCollisionStayHook = 1 << 7,
        kCollisionExitHook = 1 << 8,
        kAllHooks = (1 << 9) - 1
    };
    template <class T>
    static constexpr std::uint16_t HooksOf();
    // Whether the component's type overrides `hook` (true for components not made by Make).
    bool Overrides(Hook hook) const { return (hooks_ & hook) != 0; }
    // A new T that knows which hooks it overrides. Components made otherwise count as
    // overriding them all.
    template <class T, class... Args>
    static std::unique_ptr<T> Make(Args&&... args) {
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        component->hooks_ = HooksOf<T>();
        return component;
    }

    GameObject* gameObject() const { return gameObject_; }
    Transform* transform() const;
    const std::string& tag() const;
    bool CompareTag(std::string_view tag) const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled and on an object that is active in the hierarchy.
    bool isActiveAndEnabled() const;
    // Start has run.
    bool started() const { return started_; }
    // The component's type and its object's name, for log lines: "game::Runner on 'player'".
    std::string Describe() const;

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle& handle);
    void StopAllRoutines();

    // Removes the component from its object now, running OnDisable and OnDestroy.
    void DestroyImmediate() override;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider* other) { (void)other; }
    virtual void OnTriggerStay(Collider* other) { (void)other; }
    virtual void OnTriggerExit(Collider* other) { (void)other; }
    virtual void OnCollisionEnter(const Collision& collision) { (void)collision; }
    virtual void OnCollisionStay(const Collision& collision) { (void)collision; }
    virtual void OnCollisionExit(const Collision& collision) { (void)collision; }
    virtual void OnControllerColliderHit(const ControllerColliderHit& hit) { (void)hit; }
    // Settings check: a designer changed a field (stage reload or inspector).
    virtual void OnValidate() {}
    // The primary pointer and this object's collider, as the main camera sees them (sent by
    // engine/ui/PointerEvents): pressed on it; held after such a press, once per frame, wherever
    // the pointer goes; released after such a press; came over the collider; left it.
    virtual void OnMouseDown() {}
    virtual void OnMouseDrag() {}
    virtual void OnMouseUp() {}
    virtual void OnMouseEnter() {}
    virtual void OnMouseExit() {}

protected:
    // Components that have no enabled state (Transform) refuse SetEnabled(false).
    virtual bool CanBeDisabled() const { return true; }

private:
    friend class GameObject;
    friend class Runtime;
    friend class RoutineScheduler;
    friend class HookScope;

    // Brings the hook state in line with isActiveAndEnabled(); called on every change.
    void RefreshLiveState();
    void RunAwake();

    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool live_ = false;  // OnEnable ran and OnDisable has not yet
    std::uint16_t hooks_ = kAllHooks;
    // Places in the runtime's lists of live components with each frame hook.
    int fixedUpdateSlot_ = -1;
    int updateSlot_ = -1;
    int lateUpdateSlot_ = -1;
    int routineCount_ = 0;
    int hookDepth_ = 0;  // hooks of this component on the call stack
    bool destroying_ = false;
};

// A type that names a hook anywhere below Component (or hides it) overrides it.
#define ENGINE_HOOK_OVERRIDDEN(T, name) \
    (!requires { requires std::is_same_v<decltype(&T::name), decltype(&Component::name)>; })

template <class T>
constexpr std::uint16_t Component::HooksOf() {
    static_assert(std::is_base_of_v<Component, T>);
    const std::pair<bool, Hook> hooks[] = {
        {ENGINE_HOOK_OVERRIDDEN(T, FixedUpdate), kFixedUpdateHook},
        {ENGINE_HOOK_OVERRIDDEN(T, Update), kUpdateHook},
        {ENGINE_HOOK_OVERRIDDEN(T, LateUpdate), kLateUpdateHook},
        {ENGINE_HOOK_OVERRIDDEN(T, OnTriggerEnter), kTriggerEnterHook},
        {ENGINE_HOOK_OVERRIDDEN(T, OnTriggerStay), kTriggerStayHook},
        {ENGINE_HOOK_OVERRIDDEN(T, OnTriggerExit), kTriggerExitHook},
        {ENGINE_HOOK_OVERRIDDEN(T, OnCollisionEnter), kCollisionEnterHook},
        {ENGINE_HOOK_OVERRIDDEN(T, OnCollisionStay), kCollisionStayHook},
        {ENGINE_HOOK_OVERRIDDEN(T, OnCollisionExit), kCollisionExitHook},
    };
    std::uint16_t mask = 0;
    for (const auto& [overridden, hook] : hooks) {
        mask |= overridden ? hook : 0;
    }
    return mask;
}

#undef ENGINE_HOOK_OVERRIDDEN

// Held by the engine while a hook or a routine of the component runs. Meanwhile DestroyImmediate
// of the component or of any object above it is refused. Costs two counter updates.
class HookScope {
public:
    explicit HookScope(Component& component);
    ~HookScope();
    HookScope(const HookScope&) = delete;
    HookScope& operator=(const HookScope&) = delete;

private:
    Component& component_;
};

}  // namespace engine

// The lookup templates are defined in GameObject.h, which every component source includes.
