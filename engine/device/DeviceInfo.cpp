/*
 * Keeps the installed device, a count of installations and the reported texture limit in one
 * process-wide state. Current fills an empty slot with a HeadlessDevice without raising the count.
 */
#include "engine/device/DeviceInfo.h"

#include "engine/device/HeadlessDevice.h"

#include <algorithm>
#include <utility>

namespace engine {
namespace {

struct Installed {
    std::unique_ptr<DeviceInfo> device;
    std::uint64_t installation = 1;
    // Kept beside the device, not in it, so a reported limit survives an Install.
    int reportedMaxTextureSize = 0;
};

Installed& State() {
    static Installed state;
    return state;
}

}  // namespace

DeviceInfo& DeviceInfo::Current() {
    Installed& state = State();
    if (!state.device) {
        state.device = std::make_unique<HeadlessDevice>();
    }
    return *state.device;
}

void DeviceInfo::Install(std::unique_ptr<DeviceInfo> device) {
    Installed& state = State();
    state.device = std::move(device);
    // Raised for nullptr too: the first Install takes it from 1 to 2.
    ++state.installation;
}

std::uint64_t DeviceInfo::installation() {
    return State().installation;
}

void DeviceInfo::ReportMaxTextureSize(int pixels) {
    State().reportedMaxTextureSize = std::max(pixels, 0);
}

int DeviceInfo::reportedMaxTextureSize() {
    return State().reportedMaxTextureSize;
}

}  // namespace engine
