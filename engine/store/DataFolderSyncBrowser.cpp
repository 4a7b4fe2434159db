#include "engine/core/Log.h"
#include "engine/store/DataFolder.h"
#include "engine/store/DataFolderSync.h"

#include <emscripten.h>

#include <string>
#include <utility>

// EM_ASM's JavaScript names its arguments $0, $1...
#pragma clang diagnostic ignored "-Wdollar-in-identifier-extension"

namespace engine {
namespace {

std::function<void()>& Pending() {
    static std::function<void()> ready;
    return ready;
}

}  // namespace

// The browser's form: the data folder is an IDBFS mount, filled from IndexedDB on load.
extern "C" EMSCRIPTEN_KEEPALIVE void engine_DataFolderLoaded(int failed) {
    if (failed != 0) {
        Log::Warning("DataFolder: IndexedDB could not be read; starting with no saved data");
    }
    if (std::function<void()> ready = std::exchange(Pending(), nullptr)) {
        ready();
    }
}

void LoadDataFolder(const std::function<void()>& ready) {
    Pending() = ready;
    const std::string folder = DataFolder().string();
    // clang-format off
    EM_ASM({
        var folder = UTF8ToString($0);
        try {
            FS.mount(IDBFS, {}, folder);
        } catch (error) {
            console.warn("DataFolder: cannot mount IndexedDB at " + folder + ": " + error);
            Module._engine_DataFolderLoaded(1);
            return;
        }
        FS.syncfs(true, function(error) { Module._engine_DataFolderLoaded(error ? 1 : 0); });
    }, folder.c_str());
    // clang-format on
}

void SyncDataFolder() {
    // A sync that starts while another runs is queued by IDBFS's callers, not by IDBFS itself:
    // one more is asked for once the running one ends, so the last save always reaches the disk.
    // clang-format off
    EM_ASM({
        var state = Module.dataFolderSync || (Module.dataFolderSync = {running: false, again: false});
        function run() {
            state.running = true;
            FS.syncfs(false, function(error) {
                if (error) console.warn("DataFolder: IndexedDB write failed: " + error);
                state.running = false;
                if (state.again) { state.again = false; run(); }
                else if (Module.onDataFolderSynced) Module.onDataFolderSynced();
            });
        }
        if (state.running) state.again = true; else run();
    });
    // clang-format on
}

}  // namespace engine
