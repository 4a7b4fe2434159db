// libFuzzer entry: input timelines. A crash or sanitizer report is a finding, and so is a
// timeline that reads but does not read back the same from what its writer writes.
#include "engine/input/InputTimeline.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const engine::InputTimeline::ParseResult parsed = engine::InputTimeline::Parse(text, "fuzz");
    if (!parsed.timeline) {
        return 0;
    }
    const std::string written = parsed.timeline->ToJsonLines();
    const engine::InputTimeline::ParseResult again = engine::InputTimeline::Parse(written, "again");
    if (!again.timeline || again.timeline->ToJsonLines() != written) {
        std::abort();
    }
    return 0;
}
