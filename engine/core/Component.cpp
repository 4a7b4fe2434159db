/*
 * Moves a component through awake, live and destroyed, and keeps the runtime's live list in step.
 * Enabling, activation and destruction all lead to RefreshLiveState, which compares the wanted
 * state with live_ and runs OnEnable or OnDisable only on a difference. HookScope counts running
 * hooks on the component and its object, and DestroyImmediate checks that count before it frees
 * anything.
 */
#include "engine/core/Component.h"

#include "engine/core/Check.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/TypeName.h"

namespace engine {

HookScope::HookScope(Component& component) : component_(component) {
    ++component_.hookDepth_;
    if (component_.gameObject_) {
        ++component_.gameObject_->hookDepth_;
    }
}

HookScope::~HookScope() {
    --component_.hookDepth_;
    if (component_.gameObject_) {
        --component_.gameObject_->hookDepth_;
    }
}

Component::~Component() {
    // A reference used after this names the object the component was on.
    if (gameObject_ && handle().use_count() > 1) {
        handle()->lastName = gameObject_->name();
    }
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

std::string Component::Describe() const {
    return Log::Compose("{0} on '{1}'", TypeName(typeid(*this)),
                        gameObject_ ? gameObject_->name() : name());
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled || (!enabled && !CanBeDisabled())) {
        return;
    }
    enabled_ = enabled;
    // Before Awake only the flag changes; RefreshLiveState must run after RunAwake to act on it.
    if (awoken_) {
        RefreshLiveState();
    }
}

void Component::RunAwake() {
    if (awoken_ || destroying_) {
        return;
    }
    // Set before the hook runs, so an activation change made inside Awake cannot run Awake a
    // second time.
    awoken_ = true;
    HookScope scope(*this);
    Awake();
}

void Component::RefreshLiveState() {
    const bool shouldBeLive = enabled_ && awoken_ && !destroying_ && gameObject_ &&
                              gameObject_->activeInHierarchy() && !gameObject_->destroying_;
    if (shouldBeLive == live_) {
        return;
    }
    Runtime* runtime = Runtime::TryCurrent();
    // Stored before the hooks: a nested call from OnEnable or OnDisable then compares against the
    // new state and does not repeat the same hook.
    live_ = shouldBeLive;
    if (live_) {
        if (runtime) {
            runtime->RegisterLive(this);
        }
        {
            HookScope scope(*this);
            OnEnable();
        }
        // live_ is read again because OnEnable may have disabled the component. Start is queued on
        // each enable until started_ is set.
        if (!started_ && runtime && live_) {
            runtime->QueueStart(this);
        }
    } else {
        if (runtime) {
            runtime->UnregisterLive(this);
        }
        HookScope scope(*this);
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
    // A Transform goes only with its object, and so does a component whose object is already
    // going: that destruction runs its hooks, once.
    if (destroying_ || !gameObject_ || !CanBeDisabled() || gameObject_->destroying_) {
        return;
    }
    ENGINE_CHECK(hookDepth_ == 0, "DestroyImmediate of " + Describe() +
                                      " while its own hooks run; use Destroy() during hooks");
    // Makes the wanted state false, so the refresh below unregisters a live component and runs
    // OnDisable. It also turns away nested destroy calls and new routines from the hooks.
    destroying_ = true;
    RefreshLiveState();
    StopAllRoutines();
    if (awoken_) {
        HookScope scope(*this);
        OnDestroy();
    }
    // Deletes this component, so no member may be touched afterwards. The HookScope above has its
    // own block because its destructor still writes to the component.
    gameObject_->RemoveComponent(this);
}

}  // namespace engine
