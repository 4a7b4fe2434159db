#include "engine/json/JsonLocate.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// Values are found past everything that could mislead a scan: siblings holding brackets in
// strings, comments, nested containers, escaped keys; paths that lead nowhere find nothing.
TEST(JsonLocateTest, FindsWhereAValueStartsOrNothing) {
    const std::string text = R"({"settings": {"gravity": [0, -9.8, 0],
  // "fixedStep": 5
  "label": "a } ] \" {", /* "fixedStep": 6 */ "fixedStep": 1e-30},
 "objects": [{"name": "A", "children": [[], {"x": {}}, {"name": "B"}]}],
 "a/b": 1, "m~n": [true, null]})";
    struct Case {
        const char* pointer;
        std::optional<std::pair<int, int>> place;
    };
    const std::vector<Case> cases = {
        {"", std::pair{1, 1}},
        {"/settings/gravity/1", std::pair{1, 30}},
        {"/settings/fixedStep", std::pair{3, 60}},
        {"/settings/label", std::pair{3, 12}},
        {"/objects/0/children/2/name", std::pair{4, 65}},
        {"/objects/0/children/1", std::pair{4, 45}},
        {"/a~1b", std::pair{5, 9}},
        {"/m~0n/1", std::pair{5, 26}},
        {"/settings/missing", std::nullopt},
        {"/objects/1", std::nullopt},
        {"/objects/x", std::nullopt},
        {"/settings/gravity/0/deeper", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(engine::LocateJsonValue(text, c.pointer), c.place) << c.pointer;
    }
    // Text that does not parse stops the walk where it cannot go on, however far the path asks.
    EXPECT_EQ(engine::LocateJsonValue("[1 } 2]", "/1000000000"), std::nullopt);
    EXPECT_EQ(engine::LocateJsonValue(R"({"a": 1 / "b": 2})", "/b"), std::nullopt);
}

}  // namespace
