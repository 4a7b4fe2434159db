/*
 * Keeps the process's one social SDK in a function-local static and fills an empty slot with the
 * local SDK on the first request.
 */
#include "engine/sdk/SocialSdk.h"

#include "engine/sdk/LocalSocialSdk.h"

#include <utility>

namespace engine {
namespace {

std::unique_ptr<SocialSdk>& Installed() {
    static std::unique_ptr<SocialSdk> sdk;
    return sdk;
}

}  // namespace

SocialSdk& SocialSdk::Current() {
    if (!Installed()) {
        Installed() = std::make_unique<LocalSocialSdk>();
    }
    return *Installed();
}

void SocialSdk::Install(std::unique_ptr<SocialSdk> sdk) {
    Installed() = std::move(sdk);
}

}  // namespace engine
