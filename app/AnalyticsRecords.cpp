#include "app/AnalyticsRecords.h"

#include "engine/store/DataFolder.h"
#include "engine/sdk/JsonLinesAnalytics.h"

namespace app {

void RecordAnalyticsInDataFolder(bool inDataFolder) {
    if (!inDataFolder) {
        engine::AnalyticsSdk::Install(nullptr);
        return;
    }
    auto* installed = dynamic_cast<engine::JsonLinesAnalytics*>(&engine::AnalyticsSdk::Current());
    auto wanted = engine::JsonLinesAnalytics::InDataFolder();
    if (installed == nullptr || installed->file() != wanted->file()) {
        engine::AnalyticsSdk::Install(std::move(wanted));
    }
}

}  // namespace app
