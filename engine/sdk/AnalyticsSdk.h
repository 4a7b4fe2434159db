#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace engine {

using AnalyticsValue = std::variant<std::int64_t, double, std::string>;
// Named values of one event, kept in the order given.
using AnalyticsParameters = std::vector<std::pair<std::string, AnalyticsValue>>;

// The analytics service the game reports its play to. Initialize() begins a session, which the
// SDK records as a "session_start" event; every event carries its session. Events logged before
// the first Initialize are dropped. Recording never fails towards the caller and never throws.
// The installed SDK keeps events in memory unless the application installs one that keeps them
// (JsonLinesAnalytics::InFile) or a real SDK behind this interface. Main thread only.
class AnalyticsSdk {
public:
    static constexpr const char* SessionStartEvent = "session_start";

    virtual ~AnalyticsSdk() = default;

    virtual void Initialize() = 0;
    virtual bool IsInitialized() const = 0;
    virtual void LogEvent(std::string_view name, const AnalyticsParameters& parameters) = 0;

    // The installed SDK.
    static AnalyticsSdk& Current();
    // Installs `sdk`; nullptr brings back an SDK that keeps events in memory. References from
    // Current() stay valid until the next Install.
    static void Install(std::unique_ptr<AnalyticsSdk> sdk);
};

}  // namespace engine
