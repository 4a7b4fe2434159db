#include "engine/sdk/LocalSocialSdk.h"

#include "engine/core/Runtime.h"

#include <utility>
#include <vector>

namespace engine {
namespace {

// Platform callbacks arrive at the start of a frame, after its input and sound.
constexpr int kSdkCallbacksOrder = SystemOrder::Audio + 50;

// The local SDK's state in one runtime.
class LocalSocialSession : public RuntimeModule {
public:
    explicit LocalSocialSession(Runtime& runtime)
        : runtime_(runtime),
          systemId_(runtime.AddSystem(FramePhase::FrameStart, kSdkCallbacksOrder,
                                      [this](float) { FrameStart(); })) {}
    ~LocalSocialSession() override { runtime_.RemoveSystem(systemId_); }
    LocalSocialSession(const LocalSocialSession&) = delete;
    LocalSocialSession& operator=(const LocalSocialSession&) = delete;

    bool initialized = false;
    int activations = 0;
    std::vector<SocialSdk::InitCallback> pending;

private:
    // Callbacks queued by these callbacks wait for the next frame.
    void FrameStart() {
        if (pending.empty()) {
            return;
        }
        initialized = true;
        std::vector<SocialSdk::InitCallback> due;
        due.swap(pending);
        for (const auto& callback : due) {
            if (callback) {
                callback();
            }
        }
    }

    Runtime& runtime_;
    int systemId_;
};

LocalSocialSession& Session() {
    return Runtime::Current().Module<LocalSocialSession>();
}

}  // namespace

bool LocalSocialSdk::IsInitialized() const {
    return Session().initialized;
}

void LocalSocialSdk::Init(InitCallback onInitComplete, HideGameCallback) {
    Session().pending.push_back(std::move(onInitComplete));
}

void LocalSocialSdk::ActivateApp() {
    ++Session().activations;
}

int LocalSocialSdk::appActivations() const {
    return Session().activations;
}

}  // namespace engine
