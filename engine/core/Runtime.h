#pragma once

#include "engine/core/Object.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/core/Scene.h"

#include <functional>
#include <map>
#include <memory>
#include <typeindex>
#include <vector>

namespace engine {

class Component;
class Runtime;

// Per-runtime state of an engine layer (the animators, the tweens, the physics world). Made on
// first use with the runtime, whose frame systems it may register; destroyed at shutdown after
// the scenes, so that components can still unregister from it while they are destroyed.
class RuntimeModule {
public:
    virtual ~RuntimeModule() = default;
};

// Points in the frame where engine layers (input, physics, tweens, animators, camera rig,
// renderer) plug in their work.
enum class FramePhase {
    FrameStart,         // input sampling
    PhysicsSimulation,  // after every FixedUpdate of a physics step: simulate, then contacts
    AfterUpdate,        // after Update and routines: tweens
    Animation,          // animators
    AfterLateUpdate,    // camera rig
    Render,
};

// The frame loop. One runtime exists at a time; it owns the scenes, the component hook lists,
// the routines and the destroy queue. Frame(dt) runs, in order:
//   1. advance time; systems of FrameStart; pending Starts;
//   2. each due physics step: pending Starts, FixedUpdate, PhysicsSimulation, physics routines;
//   3. pending Starts; Update; routines; AfterUpdate; Animation;
//   4. LateUpdate; AfterLateUpdate; Render;
//   5. destroy what was marked and is due.
class Runtime {
public:
    Runtime();
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    static Runtime& Current();
    static Runtime* TryCurrent();

    Scene& ActiveScene() { return *activeScene_; }
    // Replaces the active scene with a new empty one, destroying the old one's objects.
    Scene& LoadEmptyScene(std::string name);

    void Frame(float deltaTime);
    // Destroys the scenes, then the data assets, so that services get their destruction step.
    void Shutdown();

    using System = std::function<void(float deltaTime)>;
    int AddSystem(FramePhase phase, System system);
    void RemoveSystem(int id);

    template <class T>
    T& Module() {
        static_assert(std::is_base_of_v<RuntimeModule, T>);
        auto it = modules_.find(std::type_index(typeid(T)));
        if (it == modules_.end()) {
            auto created = std::make_unique<T>(*this);
            T* module = created.get();
            modules_.emplace(std::type_index(typeid(T)), std::move(created));
            moduleOrder_.push_back(std::type_index(typeid(T)));
            return *module;
        }
        return static_cast<T&>(*it->second);
    }

    void ScheduleDestroy(Object* object, float delay);
    RoutineScheduler& routines() { return routines_; }

private:
    friend class Component;
    void RegisterLive(Component* component);
    void UnregisterLive(Component* component);
    void QueueStart(Component* component);
    void RunPendingStarts();
    template <class Hook>
    void ForEachLive(Hook hook);
    void CompactLive();
    void RunSystems(FramePhase phase, float deltaTime);
    void PhysicsSteps();
    void DestroyDue();

    std::unique_ptr<Scene> activeScene_;
    std::vector<Component*> live_;
    std::size_t deadLiveSlots_ = 0;
    int iteratingLive_ = 0;
    std::vector<Ref<Component>> pendingStarts_;
    RoutineScheduler routines_;
    struct DestroyRequest {
        Ref<Object> object;
        double dueTime;
    };
    std::vector<DestroyRequest> destroyQueue_;
    struct SystemEntry {
        int id;
        FramePhase phase;
        System system;
    };
    std::vector<SystemEntry> systems_;
    int nextSystemId_ = 1;
    std::map<std::type_index, std::unique_ptr<RuntimeModule>> modules_;
    std::vector<std::type_index> moduleOrder_;
    double fixedTime_ = 0.0;
    bool shutDown_ = false;
};

}  // namespace engine
