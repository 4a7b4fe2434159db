#include "engine/core/Component.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"

namespace engine {

Component::~Component() {
    // Objects removed without their hooks (added during a destruction) must not stay listed.
    if (Runtime* runtime = Runtime::TryCurrent()) {
        if (live_) {
            runtime->UnregisterLive(this);
        }
        if (routineCount_ > 0) {
            runtime->routines().StopAllOf(this);
        }
    }
}

Transform* Component::transform() const {
    return gameObject_ ? gameObject_->transform() : nullptr;
}

const std::string& Component::tag() const {
    return gameObject_->tag();
}

bool Component::CompareTag(std::string_view tag) const {
    return gameObject_->CompareTag(tag);
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && gameObject_ && gameObject_->activeInHierarchy();
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled || (!enabled && !CanBeDisabled())) {
        return;
    }
    enabled_ = enabled;
    if (awoken_) {
        RefreshLiveState();
    }
}

void Component::RunAwake() {
    if (awoken_ || destroying_) {
        return;
    }
    awoken_ = true;
    Awake();
}

void Component::RefreshLiveState() {
    const bool shouldBeLive = enabled_ && awoken_ && !destroying_ && gameObject_ &&
                              gameObject_->activeInHierarchy() && !gameObject_->destroying_;
    if (shouldBeLive == live_) {
        return;
    }
    Runtime* runtime = Runtime::TryCurrent();
    live_ = shouldBeLive;
    if (live_) {
        if (runtime) {
            runtime->RegisterLive(this);
        }
        OnEnable();
        if (!started_ && runtime && live_) {
            runtime->QueueStart(this);
        }
    } else {
        if (runtime) {
            runtime->UnregisterLive(this);
        }
        OnDisable();
    }
}

RoutineHandle Component::StartRoutine(Routine routine) {
    Runtime* runtime = Runtime::TryCurrent();
    if (!runtime || destroying_) {
        return {};
    }
    return runtime->routines().Start(this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle& handle) {
    handle.Stop();
}

void Component::StopAllRoutines() {
    if (Runtime* runtime = Runtime::TryCurrent()) {
        runtime->routines().StopAllOf(this);
    }
}

void Component::DestroyImmediate() {
    if (destroying_ || !gameObject_) {
        return;
    }
    if (!CanBeDisabled() && !gameObject_->destroying_) {
        // A Transform goes only with its object.
        return;
    }
    destroying_ = true;
    RefreshLiveState();
    StopAllRoutines();
    if (awoken_) {
        OnDestroy();
    }
    if (!gameObject_->destroying_) {
        gameObject_->RemoveComponent(this);
    }
}

}  // namespace engine
