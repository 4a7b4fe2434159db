// libFuzzer entry: animator controller assets, read as a stage file's asset entry and then
// played by an animator for a few frames. A crash, a sanitizer report or a hang is a finding.
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/json/JsonText.h"
#include "engine/reflect/ComponentRegistry.h"
#include "engine/scene/EngineComponents.h"
#include "engine/scene/JsonReader.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// Takes the bytes through three stages, JSON text, asset and controller, and returns 0 as soon as
// one yields nothing; a controller that gets through is played on a new object in a runtime made
// for this input alone.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // libFuzzer calls this function many times in one process; the static makes registration and
    // lookup happen once.
    static const engine::AssetKind* kind = [] {
        engine::RegisterEngineComponents();
        engine::Log::SetConsoleEnabled(false);
        return engine::ComponentRegistry::Global().FindAssetKind("AnimatorController");
    }();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    engine::JsonTextError error;
    const auto json = engine::ParseJsonText<engine::Json>(text, error);
    if (!json) {
        return 0;
    }
    std::vector<engine::Diagnostic> diagnostics;
    engine::JsonReader reader(*json, "", {}, diagnostics);
    engine::Runtime runtime;
    // The resolver answers null for each asset name, so references to other assets stay unresolved
    // while parsing.
    std::unique_ptr<engine::DataAsset> asset =
        kind->parse(reader, [](std::string_view) -> engine::DataAsset* { return nullptr; });
    // The cast of a null asset is null too, so one check covers a refused asset and one of another
    // type.
    auto* controller = dynamic_cast<engine::AnimatorController*>(asset.get());
    if (controller == nullptr) {
        return 0;
    }
    auto* animator = engine::GameObject::Create("Puppet")->AddComponent<engine::Animator>();
    animator->SetController(controller);
    // Each parameter gets all three setters whatever its declared type, so mismatched calls are
    // exercised as well.
    for (const auto& parameter : controller->parameters) {
        animator->SetTrigger(parameter.name);
        animator->SetBool(parameter.name, true);
        animator->SetFloat(parameter.name, 3.0f);
    }
    for (int frame = 0; frame < 5; ++frame) {
        runtime.Frame(0.1f);
    }
    return 0;
}
