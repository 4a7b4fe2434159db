/*
 * Drives the frame and controls the lifetime of what takes part in it. The constructor resets the
 * global Time state, Frame advances it, and the hooks, systems and routines called from there read
 * it. Lists that those calls may change are handled in two ways: pending starts and due
 * destructions are taken out as batches, while the system list is frozen and updated after each
 * run. Shutdown tears everything down in dependency order and works only once.
 */
#include "engine/core/Runtime.h"

#include "engine/core/Application.h"
#include "engine/core/DataAsset.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

#include <algorithm>
#include <stdexcept>
#include <tuple>

namespace engine {
namespace {
Runtime* g_current = nullptr;
// Destruction hooks may ask for more destruction; stop re-sweeping after this many rounds.
constexpr int kMaxDestroyRounds = 16;
}  // namespace

Runtime::Runtime() {
    if (g_current) {
        throw std::logic_error("only one Runtime may exist at a time");
    }
    g_current = this;
    // Time is static and outlives a runtime, so a later runtime would otherwise go on from the old
    // clock and frame count.
    Time::state_ = Time::State{};
    Application::isPlaying_ = true;
    activeScene_ = std::make_unique<Scene>("Main");
}

Runtime::~Runtime() {
    Shutdown();
    // Cleared last, so that Current still works in hooks and module destructors run by Shutdown.
    g_current = nullptr;
}

Runtime& Runtime::Current() {
    if (!g_current) {
        throw std::logic_error("no Runtime exists");
    }
    return *g_current;
}

Runtime* Runtime::TryCurrent() {
    return g_current;
}

Scene& Runtime::LoadEmptyScene(std::string name) {
    // Done while the old scene is still the active one, so destruction hooks that ask for
    // ActiveScene get a valid scene. References to the old scene end with the next line.
    activeScene_->Clear();
    activeScene_ = std::make_unique<Scene>(std::move(name));
    return *activeScene_;
}

void Runtime::Shutdown() {
    if (shutDown_) {
        return;
    }
    // Set before the teardown, so that a call from a destruction hook returns at once.
    shutDown_ = true;
    activeScene_->Clear();
    routines_.Clear();
    // Newest first: a module may use one made before it.
    for (auto it = moduleOrder_.rbegin(); it != moduleOrder_.rend(); ++it) {
        // Erased one by one because clearing the map would not follow the order of creation.
        modules_.erase(*it);
    }
    moduleOrder_.clear();
    systems_.clear();
    DataAssets::DestroyAll();
    destroyQueue_.clear();
    Application::isPlaying_ = false;
}

int Runtime::AddSystem(FramePhase phase, int order, System system) {
    const int id = nextSystemId_++;
    SystemEntry entry{id, phase, order, std::move(system)};
    // The flag covers all phases: a system added for a later phase joins the list when the current
    // run ends and can still run in this frame.
    if (runningSystems_) {
        addedWhileRunning_.push_back(std::move(entry));
    } else {
        InsertSystem(std::move(entry));
    }
    return id;
}

// Ids only grow, so equal phase and order keep the order of adding: a new order 100 goes after an
// existing 100 and before a 150.
void Runtime::InsertSystem(SystemEntry entry) {
    auto before = [](const SystemEntry& a, const SystemEntry& b) {
        return std::tie(a.phase, a.order, a.id) < std::tie(b.phase, b.order, b.id);
    };
    systems_.insert(std::upper_bound(systems_.begin(), systems_.end(), entry, before),
                    std::move(entry));
}

void Runtime::RemoveSystem(int id) {
    auto matches = [id](const SystemEntry& entry) { return entry.id == id; };
    // A system may be removed in the same run that added it, before it reaches the main list.
    std::erase_if(addedWhileRunning_, matches);
    if (!runningSystems_) {
        std::erase_if(systems_, matches);
        return;
    }
    for (SystemEntry& entry : systems_) {
        // Only marked, since the entry may be the one now executing.
        entry.removed = entry.removed || matches(entry);
    }
}

// The destructor of RunScope applies the changes even when a system throws. The flag is not a
// count, so runs must not nest: an inner one would change the list under the outer loop.
void Runtime::RunSystems(FramePhase phase, float deltaTime) {
    // The list holds still while systems run: additions and removals wait for the end.
    struct RunScope {
        Runtime& runtime;
        explicit RunScope(Runtime& r) : runtime(r) { runtime.runningSystems_ = true; }
        ~RunScope() {
            runtime.runningSystems_ = false;
            std::erase_if(runtime.systems_, [](const SystemEntry& entry) { return entry.removed; });
            for (SystemEntry& entry : runtime.addedWhileRunning_) {
                runtime.InsertSystem(std::move(entry));
            }
            runtime.addedWhileRunning_.clear();
        }
    } scope(*this);
    for (const SystemEntry& entry : systems_) {
        if (entry.phase == phase && !entry.removed) {
            entry.system(deltaTime);
        }
    }
}

void Runtime::RegisterLive(Component* component) {
    if (component->Overrides(Component::kFixedUpdateHook)) {
        liveFixedUpdates_.Add(*component);
    }
    if (component->Overrides(Component::kUpdateHook)) {
        liveUpdates_.Add(*component);
    }
    if (component->Overrides(Component::kLateUpdateHook)) {
        liveLateUpdates_.Add(*component);
    }
}

void Runtime::UnregisterLive(Component* component) {
    liveFixedUpdates_.Remove(*component);
    liveUpdates_.Remove(*component);
    liveLateUpdates_.Remove(*component);
}

// Passes over live components whose Start has not been called yet, so no frame hook comes before
// Start.
template <class List, class Hook>
void Runtime::ForEachStarted(List& list, Hook hook) {
    list.ForEach([&hook](Component& component) {
        if (component.started_) {
            HookScope scope(component);
            hook(&component);
        }
    });
}

void Runtime::QueueStart(Component* component) {
    pendingStarts_.emplace_back(component);
}

// Loops because a Start may queue further components, which then start in the same call.
void Runtime::RunPendingStarts() {
    while (!pendingStarts_.empty()) {
        std::vector<Ref<Component>> batch;
        batch.swap(pendingStarts_);
        for (const Ref<Component>& ref : batch) {
            Component* component = ref.get();
            // Entries are dropped if the component was destroyed, is no longer live, or was queued
            // twice and has started.
            if (component && component->live_ && !component->started_) {
                component->started_ = true;
                HookScope scope(*component);
                component->Start();
            }
        }
    }
}

// Runs the fixed steps that fit into the frame's time and carries the rest over in fixedTime_.
// With a step of 0.02 and frame time 0.05, steps run at 0.02 and 0.04; a next frame at 0.07 runs
// the one at 0.06.
void Runtime::PhysicsSteps() {
    Time::State& time = Time::state_;
    const float step = time.fixedDeltaTime;
    // A step of zero would never move fixedTime_ forward, and the loop would not end.
    if (step <= 0.0f) {
        return;
    }
    const double frameTime = time.time;
    const float frameDelta = time.deltaTime;
    // The small allowance keeps steps that land exactly on a frame boundary in that frame.
    while (fixedTime_ + step <= frameTime + 1e-7) {
        fixedTime_ += step;
        time.time = fixedTime_;
        time.deltaTime = step;
        time.inFixedTimeStep = true;
        RunPendingStarts();
        ForEachStarted(liveFixedUpdates_, [](Component* component) { component->FixedUpdate(); });
        RunSystems(FramePhase::PhysicsSimulation, step);
        routines_.Resume(RoutineScheduler::ResumePoint::PhysicsStep);
    }
    // Each step overwrote the shared clock, so the frame's own values are put back for Update and
    // what follows.
    time.time = frameTime;
    time.deltaTime = frameDelta;
    time.inFixedTimeStep = false;
}

void Runtime::Frame(float deltaTime) {
    Time::State& time = Time::state_;
    // Negative input counts as zero. With the default maximum, 1.0 counts as a third of a second,
    // which at timeScale 0.5 moves time by a sixth.
    float unscaled = std::clamp(deltaTime, 0.0f, time.maximumDeltaTime);
    time.unscaledDeltaTime = unscaled;
    time.deltaTime = unscaled * time.timeScale;
    time.time += time.deltaTime;
    ++time.frameCount;

    RunSystems(FramePhase::FrameStart, time.deltaTime);
    RunPendingStarts();
    PhysicsSteps();

    // Components queued during the physics steps start here, in time for this frame's Update.
    RunPendingStarts();
    ForEachStarted(liveUpdates_, [](Component* component) { component->Update(); });
    routines_.Resume(RoutineScheduler::ResumePoint::Frame);
    RunSystems(FramePhase::AfterUpdate, time.deltaTime);
    RunSystems(FramePhase::Animation, time.deltaTime);

    ForEachStarted(liveLateUpdates_, [](Component* component) { component->LateUpdate(); });
    RunSystems(FramePhase::AfterLateUpdate, time.deltaTime);
    RunSystems(FramePhase::Render, time.deltaTime);

    DestroyDue();
}

// A negative delay counts as zero. With delay 0.5 at time 2.0, the object goes at the end of the
// first frame whose time reaches 2.5.
void Runtime::ScheduleDestroy(Object* object, float delay) {
    destroyQueue_.push_back({Ref<Object>(object), Time::timeAsDouble() + std::max(0.0f, delay)});
}

void Runtime::DestroyDue() {
    const double now = Time::timeAsDouble() + 1e-7;
    // Requests without delay made by destruction hooks are due in the next round; any left after
    // the last round wait for the next frame.
    for (int round = 0; round < kMaxDestroyRounds; ++round) {
        std::vector<Ref<Object>> due;
        std::erase_if(destroyQueue_, [&due, now](const DestroyRequest& request) {
            if (!request.object) {
                return true;
            }
            if (request.dueTime <= now) {
                // Collected first, because destroying here could add to destroyQueue_ while it is
                // being filtered.
                due.push_back(request.object);
                return true;
            }
            return false;
        });
        if (due.empty()) {
            return;
        }
        for (const Ref<Object>& ref : due) {
            // Destroying an earlier object of the batch may have destroyed this one too.
            if (Object* object = ref.get()) {
                object->DestroyImmediate();
            }
        }
    }
}

}  // namespace engine
