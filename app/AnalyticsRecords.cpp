/*
 * Swaps the process's analytics sink, replacing a file sink already installed only when its path
 * differs from the wanted one.
 */
#include "app/AnalyticsRecords.h"

#include "engine/sdk/JsonLinesAnalytics.h"
#include "engine/store/DataFolder.h"

namespace app {

void RecordAnalyticsInDataFolder(bool inDataFolder) {
    if (!inDataFolder) {
        engine::AnalyticsSdk::Install(nullptr);
        return;
    }
    // Null for any other kind of sink, which then gets replaced.
    auto* installed = dynamic_cast<engine::JsonLinesAnalytics*>(&engine::AnalyticsSdk::Current());
    auto wanted = engine::JsonLinesAnalytics::InDataFolder();
    if (installed == nullptr || installed->file() != wanted->file()) {
        engine::AnalyticsSdk::Install(std::move(wanted));
    }
}

}  // namespace app
