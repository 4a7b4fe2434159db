#pragma once

#include "engine/core/Component.h"
#include "engine/core/LiveList.h"
#include "engine/core/Object.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/core/Scene.h"

#include <functional>
#include <map>
#include <memory>
#include <typeindex>
#include <vector>

namespace engine {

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
    FrameStart,         // input sampling, pointer events, audio
    PhysicsSimulation,  // after every FixedUpdate of a physics step: simulate, then contacts
    AfterUpdate,        // after Update and routines: tweens, particles
    Animation,          // animators
    AfterLateUpdate,    // camera rig
    Render,
};

// Where the engine's own systems run inside their phase: lower first, so the frame's order does
// not depend on which module happened to be used first. Gaps leave room for systems between.
namespace SystemOrder {
inline constexpr int Input = 100;          // FrameStart: keys, pointer and touches for the frame
inline constexpr int PointerEvents = 150;  // FrameStart: pointer hooks, on the frame's input
inline constexpr int UiEvents = 160;       // FrameStart: presses on the overlay's elements
inline constexpr int Audio = 200;          // FrameStart: mix the frame, then advance the clocks
inline constexpr int Physics = 300;        // PhysicsSimulation: simulate, then contacts
inline constexpr int Tweens = 400;         // AfterUpdate
inline constexpr int Particles = 500;      // AfterUpdate: after tweens have moved the emitters
inline constexpr int Animators = 600;      // Animation
inline constexpr int CameraRig = 700;      // AfterLateUpdate
inline constexpr int Render = 800;         // Render
}  // namespace SystemOrder

// The frame loop. One runtime exists at a time; it owns the scenes, the component hook lists,
// the routines and the destroy queue. Frame(dt) runs, in order:
//   1. advance time; systems of FrameStart (input, pointer events, audio); pending Starts;
//   2. each due physics step: pending Starts, FixedUpdate, PhysicsSimulation, physics routines;
//   3. pending Starts; Update; routines; AfterUpdate (tweens, particles); Animation;
//   4. LateUpdate; AfterLateUpdate (camera rig); Render;
//   5. destroy what was marked and is due.
// The hook passes (FixedUpdate, Update, LateUpdate) walk the live components by the rules of
// LiveList: one enabled during a pass waits for the next.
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

    // A frame system runs once per phase it is in (once per physics step for
    // PhysicsSimulation), in ascending `order` (SystemOrder), then in the order added. One added
    // while its phase runs first runs the next time; one removed meanwhile is not called again.
    using System = std::function<void(float deltaTime)>;
    int AddSystem(FramePhase phase, int order, System system);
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

    struct SystemEntry {
        int id;
        FramePhase phase;
        int order;
        System system;
        bool removed = false;
    };
    void RegisterLive(Component* component);
    void UnregisterLive(Component* component);
    void QueueStart(Component* component);
    void RunPendingStarts();
    template <class List, class Hook>
    static void ForEachStarted(List& list, Hook hook);
    void RunSystems(FramePhase phase, float deltaTime);
    void InsertSystem(SystemEntry entry);
    void PhysicsSteps();
    void DestroyDue();

    std::unique_ptr<Scene> activeScene_;
    // Live components by the frame hooks they override, each list in the order they went live.
    LiveList<Component, &Component::fixedUpdateSlot_> liveFixedUpdates_;
    LiveList<Component, &Component::updateSlot_> liveUpdates_;
    LiveList<Component, &Component::lateUpdateSlot_> liveLateUpdates_;
    std::vector<Ref<Component>> pendingStarts_;
    RoutineScheduler routines_;
    struct DestroyRequest {
        Ref<Object> object;
        double dueTime;
    };
    std::vector<DestroyRequest> destroyQueue_;
    // Sorted by phase, order and id.
    std::vector<SystemEntry> systems_;
    std::vector<SystemEntry> addedWhileRunning_;
    bool runningSystems_ = false;
    int nextSystemId_ = 1;
    std::map<std::type_index, std::unique_ptr<RuntimeModule>> modules_;
    std::vector<std::type_index> moduleOrder_;
    double fixedTime_ = 0.0;
    bool shutDown_ = false;
};

}  // namespace engine
