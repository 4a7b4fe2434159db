// libFuzzer entry: any input goes through the loader and the linter; only a crash, a sanitizer
// report or a hang is a finding. Seed corpus: content/stages and tests/engine/scene/*.json.
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/scene/StageLinter.h"
#include "engine/scene/StageLoader.h"
#include "game/GameComponents.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = [] {
        game::RegisterGameComponents();
        engine::Log::SetConsoleEnabled(false);
        return true;
    }();
    (void)ready;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    engine::LintStageText(text, "fuzz.stage");
    engine::Runtime runtime;
    engine::LoadStageFromText(text, "fuzz.stage");
    runtime.Frame(0.02f);
    return 0;
}
