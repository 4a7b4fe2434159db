#include "engine/core/Runtime.h"

#include "engine/core/Application.h"
#include "engine/core/DataAsset.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

#include <algorithm>
#include <stdexcept>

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
    Time::state_ = Time::State{};
    Application::isPlaying_ = true;
    activeScene_ = std::make_unique<Scene>("Main");
}

Runtime::~Runtime() {
    Shutdown();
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
    activeScene_->Clear();
    activeScene_ = std::make_unique<Scene>(std::move(name));
    return *activeScene_;
}

void Runtime::Shutdown() {
    if (shutDown_) {
        return;
    }
    shutDown_ = true;
    activeScene_->Clear();
    routines_.Clear();
    // Newest first: a module may use one made before it.
    for (auto it = moduleOrder_.rbegin(); it != moduleOrder_.rend(); ++it) {
        modules_.erase(*it);
    }
    moduleOrder_.clear();
    systems_.clear();
    DataAssets::DestroyAll();
    destroyQueue_.clear();
    Application::isPlaying_ = false;
}

int Runtime::AddSystem(FramePhase phase, System system) {
    int id = nextSystemId_++;
    systems_.push_back({id, phase, std::move(system)});
    return id;
}

void Runtime::RemoveSystem(int id) {
    std::erase_if(systems_, [id](const SystemEntry& entry) { return entry.id == id; });
}

void Runtime::RunSystems(FramePhase phase, float deltaTime) {
    for (std::size_t i = 0; i < systems_.size(); ++i) {
        if (systems_[i].phase == phase) {
            systems_[i].system(deltaTime);
        }
    }
}

void Runtime::RegisterLive(Component* component) {
    component->liveSlot_ = static_cast<int>(live_.size());
    live_.push_back(component);
}

void Runtime::UnregisterLive(Component* component) {
    if (component->liveSlot_ < 0) {
        return;
    }
    live_[static_cast<std::size_t>(component->liveSlot_)] = nullptr;
    component->liveSlot_ = -1;
    ++deadLiveSlots_;
    if (iteratingLive_ == 0 && deadLiveSlots_ * 2 > live_.size()) {
        CompactLive();
    }
}

void Runtime::CompactLive() {
    std::erase(live_, nullptr);
    for (std::size_t i = 0; i < live_.size(); ++i) {
        live_[i]->liveSlot_ = static_cast<int>(i);
    }
    deadLiveSlots_ = 0;
}

template <class Hook>
void Runtime::ForEachLive(Hook hook) {
    ++iteratingLive_;
    const std::size_t count = live_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* component = live_[i];
        if (component && component->started_) {
            HookScope scope(*component);
            hook(component);
        }
    }
    if (--iteratingLive_ == 0 && deadLiveSlots_ > 0) {
        CompactLive();
    }
}

void Runtime::QueueStart(Component* component) {
    pendingStarts_.emplace_back(component);
}

void Runtime::RunPendingStarts() {
    while (!pendingStarts_.empty()) {
        std::vector<Ref<Component>> batch;
        batch.swap(pendingStarts_);
        for (const Ref<Component>& ref : batch) {
            Component* component = ref.get();
            if (component && component->live_ && !component->started_) {
                component->started_ = true;
                HookScope scope(*component);
                component->Start();
            }
        }
    }
}

void Runtime::PhysicsSteps() {
    Time::State& time = Time::state_;
    const float step = time.fixedDeltaTime;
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
        ForEachLive([](Component* component) { component->FixedUpdate(); });
        RunSystems(FramePhase::PhysicsSimulation, step);
        routines_.Resume(RoutineScheduler::ResumePoint::PhysicsStep);
    }
    time.time = frameTime;
    time.deltaTime = frameDelta;
    time.inFixedTimeStep = false;
}

void Runtime::Frame(float deltaTime) {
    Time::State& time = Time::state_;
    float unscaled = std::clamp(deltaTime, 0.0f, time.maximumDeltaTime);
    time.unscaledDeltaTime = unscaled;
    time.deltaTime = unscaled * time.timeScale;
    time.time += time.deltaTime;
    ++time.frameCount;

    RunSystems(FramePhase::FrameStart, time.deltaTime);
    RunPendingStarts();
    PhysicsSteps();

    RunPendingStarts();
    ForEachLive([](Component* component) { component->Update(); });
    routines_.Resume(RoutineScheduler::ResumePoint::Frame);
    RunSystems(FramePhase::AfterUpdate, time.deltaTime);
    RunSystems(FramePhase::Animation, time.deltaTime);

    ForEachLive([](Component* component) { component->LateUpdate(); });
    RunSystems(FramePhase::AfterLateUpdate, time.deltaTime);
    RunSystems(FramePhase::Render, time.deltaTime);

    DestroyDue();
}

void Runtime::ScheduleDestroy(Object* object, float delay) {
    destroyQueue_.push_back({Ref<Object>(object), Time::timeAsDouble() + std::max(0.0f, delay)});
}

void Runtime::DestroyDue() {
    const double now = Time::timeAsDouble() + 1e-7;
    for (int round = 0; round < kMaxDestroyRounds; ++round) {
        std::vector<Ref<Object>> due;
        std::erase_if(destroyQueue_, [&due, now](const DestroyRequest& request) {
            if (!request.object) {
                return true;
            }
            if (request.dueTime <= now) {
                due.push_back(request.object);
                return true;
            }
            return false;
        });
        if (due.empty()) {
            return;
        }
        for (const Ref<Object>& ref : due) {
            if (Object* object = ref.get()) {
                object->DestroyImmediate();
            }
        }
    }
}

}  // namespace engine
