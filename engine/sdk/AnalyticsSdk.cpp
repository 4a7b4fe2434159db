/*
 * Keeps the process's one analytics SDK in a function-local static and fills an empty slot with
 * the in-memory SDK on the first request.
 */
#include "engine/sdk/AnalyticsSdk.h"

#include "engine/sdk/JsonLinesAnalytics.h"

namespace engine {
namespace {

std::unique_ptr<AnalyticsSdk>& Installed() {
    static std::unique_ptr<AnalyticsSdk> sdk;
    return sdk;
}

}  // namespace

AnalyticsSdk& AnalyticsSdk::Current() {
    if (!Installed()) {
        Installed() = JsonLinesAnalytics::InMemory();
    }
    return *Installed();
}

void AnalyticsSdk::Install(std::unique_ptr<AnalyticsSdk> sdk) {
    Installed() = std::move(sdk);
}

}  // namespace engine
