/*
 * Checks watches: strings such as "Stage/Lamp:Light.intensity" that name an object by path and,
 * after a colon, a component and perhaps one of its keys. Most tests build a stage in code, pass
 * the watches to app::Simulate and read the answers from the trace, the summary or the error text.
 * FrameEntries, Near and Story turn trace lines into something comparable. The path lookup and the
 * WatchLifetime state machine are also tested directly, without a simulation.
 */
#include "HeadlessRunTest.h"
#include "app/ObjectPath.h"
#include "app/Simulator.h"
#include "app/WatchLifetime.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/TextMesh.h"
#include "engine/rig/CameraRig.h"
#include "engine/store/PersistentStore.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <vector>

namespace {

// Ordered, so that comparisons see the order of members too.
using Json = nlohmann::ordered_json;
using engine::GameObject;

class WatchTest : public app_tests::HeadlessRunTest {};

// Frame number -> that frame line's "objects".
std::map<int, Json> FrameEntries(const std::string& trace) {
    // Keyed by frame number, so iteration follows the run in time order, which Story relies on.
    // Lines without "objects" are skipped.
    std::map<int, Json> frames;
    std::istringstream lines(trace);
    std::string line;
    while (std::getline(lines, line)) {
        Json parsed = Json::parse(line);
        if (parsed.contains("objects")) {
            frames[parsed["frame"].get<int>()] = parsed["objects"];
        }
    }
    return frames;
}

// Equal JSON, members in the same order, numbers within 1e-3 (physics and widened floats are
// not exact decimals).
bool Near(const Json& actual, const Json& expected) {
    // Numbers are compared before the types are, because JSON keeps integers and floats as
    // different types: 1 and 1.0 must count as equal here.
    if (actual.is_number() && expected.is_number()) {
        return std::abs(actual.get<double>() - expected.get<double>()) < 1e-3;
    }
    // Equal sizes are also what lets the loop below advance both iterators while testing just one
    // of them for the end.
    if (actual.type() != expected.type() || actual.size() != expected.size()) {
        return false;
    }
    if (actual.is_structured()) {
        for (auto a = actual.begin(), e = expected.begin(); a != actual.end(); ++a, ++e) {
            // The is_object test must come first: asking an array iterator for its key throws.
            // Since the JSON type keeps insertion order, the same members in another order count
            // as different.
            if ((actual.is_object() && a.key() != e.key()) || !Near(*a, *e)) {
                return false;
            }
        }
        return true;
    }
    return actual == expected;
}

// A stage with one object per kind of value. Its timeline of its own: the clip and the smoke
// last 0.25 s, the ball falls from the start.
bool BuildGallery(std::string&) {
    GameObject* stage = GameObject::Create("Stage");

    auto* lamp = GameObject::Create("Lamp", stage->transform())->AddComponent<engine::Light>();
    lamp->type = engine::Light::Type::Point;
    lamp->color = engine::Color(1.0f, 0.5f, 0.25f, 1.0f);
    lamp->intensity = 2.5f;

    GameObject* sign = GameObject::Create("Sign", stage->transform());
    sign->transform()->SetLocalScale({2.0f, 3.0f, 1.0f});
    auto* text = sign->AddComponent<engine::TextMesh>();
    text->SetText("GO");
    text->fontSize = 24;
    engine::Material* paint = engine::Material::Create();
    paint->SetName("Sign Paint");
    paint->SetColor(engine::Color(0.0f, 1.0f, 0.0f, 0.5f));
    paint->SetMainTextureScale({2.0f, 4.0f});
    text->SetSharedMaterial(paint);

    GameObject* ball = GameObject::Create("Ball", stage->transform());
    ball->AddComponent<engine::SphereCollider>();
    auto* body = ball->AddComponent<engine::Rigidbody>();
    // Position along y stays free, so the ball still falls. With gravity 9.81 it reaches 9.81 *
    // 0.5 = 4.905 downwards after half a second, the velocity expected at frame 30.
    body->SetConstraints(engine::RigidbodyConstraints::FreezePositionX |
                         engine::RigidbodyConstraints::FreezeRotationZ);

    GameObject::Create("Target", stage->transform());
    // The second of two namesakes, so the camera's reference can be told apart from the first: it
    // must be traced as "Stage/Target[1]". The camera's lookAt is left unset and must be traced as
    // null.
    engine::Transform* second = GameObject::Create("Target", stage->transform())->transform();
    auto* camera =
        GameObject::Create("Rig", stage->transform())->AddComponent<engine::VirtualCamera>();
    camera->follow = second;
    camera->followOffsetSpace = engine::VirtualCamera::OffsetSpace::Target;

    auto* moves = engine::DataAssets::Create<engine::AnimatorController>();
    moves->AddBool("isDancing");
    moves->AddFloat("DanceMultiplier", 1.5f);
    moves->AddInt("Steps", 3);
    // The trigger is left out of the traced parameters: the expected object holds the bool, the
    // float and the int.
    moves->AddTrigger("Bow");
    moves->AddState("Idle", 1.0f, true);
    moves->AddState("Dance", 1.0f, true);
    moves->AddTransition("Idle", "Dance", {engine::AnimatorCondition::If("isDancing")});
    auto* dancer =
        GameObject::Create("Dancer", stage->transform())->AddComponent<engine::Animator>();
    dancer->SetController(moves);
    // Meets the condition of the transition from Idle, so the animator is expected to report
    // "Dance" by frame 2.
    dancer->SetBool("isDancing", true);

    auto* speaker =
        GameObject::Create("Speaker", stage->transform())->AddComponent<engine::AudioSource>();
    // 250 samples at 1000 per second last 0.25 s. Nothing here calls Play, yet the clip is
    // expected to sound at frame 5 and to be over by frame 30.
    speaker->clip = engine::AudioClip::Create("Beep", std::vector<float>(250, 0.1f), 1000);

    auto* smoke =
        GameObject::Create("Smoke", stage->transform())->AddComponent<engine::ParticleSystem>();
    // Emission stops after 0.25 s, but the system is expected to count as playing at frame 30 all
    // the same: the two probes must not be merged.
    smoke->duration = 0.25f;
    smoke->looping = false;
    return true;
}

// One expectation: what the watch must show in the trace at the given frame. The same watch may
// appear in several cases with different frames.
struct ValueCase {
    const char* watch;
    int frame;
    const char* expected;  // JSON of the entry's value
};

// Frames last 1/60 s, so frame 5 comes at about 0.08 s, before the clip and the smoke's emission
// end at 0.25 s, and frame 30 at 0.5 s, well after.
TEST_F(WatchTest, EveryKindOfValueIsTracedAsDesignersReadIt) {
    const ValueCase cases[] = {
        // Designer fields: number, colour, enumeration by name, string, int, a flag set.
        {"Stage/Lamp:Light.intensity", 1, "2.5"},
        {"Stage/Lamp:Light.color", 1, "[1.0, 0.5, 0.25, 1.0]"},
        {"Stage/Lamp:Light.lightType", 1, R"("Point")"},
        {"Stage/Sign:TextMesh.text", 1, R"("GO")"},
        {"Stage/Sign:TextMesh.fontSize", 1, "24"},
        {"Stage/Ball:Rigidbody.constraints", 1, R"(["FreezePositionX", "FreezeRotationZ"])"},
        // References: by path (the second of two namesakes), empty, an asset by name.
        {"Stage/Rig:VirtualCamera.follow", 1, R"("Stage/Target[1]")"},
        {"Stage/Rig:VirtualCamera.lookAt", 1, "null"},
        {"Stage/Sign:Renderer.sharedMaterial", 1, R"("Sign Paint")"},
        // A whole component: its designer fields in order.
        {"Stage/Lamp:Light", 1,
         R"({"lightType": "Point", "color": [1.0, 0.5, 0.25, 1.0], "intensity": 2.5,
             "range": 10.0, "spotAngle": 30.0})"},
        // Engine state, through a base type where the probe belongs to one.
        {"Stage/Sign:Transform.localScale", 1, "[2.0, 3.0, 1.0]"},
        {"Stage/Sign:Renderer.material.color", 1, "[0.0, 1.0, 0.0, 0.5]"},
        {"Stage/Sign:TextMesh.material.mainTextureScale", 1, "[2.0, 4.0]"},
        {"Stage/Ball:Rigidbody.velocity", 30, "[0.0, -4.905, 0.0]"},
        {"Stage/Dancer:Animator.state", 2, R"("Dance")"},
        {"Stage/Dancer:Animator.parameters", 2,
         R"({"isDancing": true, "DanceMultiplier": 1.5, "Steps": 3})"},
        {"Stage/Speaker:AudioSource.isPlaying", 5, "true"},
        {"Stage/Speaker:AudioSource.isPlaying", 30, "false"},
        {"Stage/Smoke:ParticleSystem.isEmitting", 5, "true"},
        {"Stage/Smoke:ParticleSystem.isEmitting", 30, "false"},
        {"Stage/Smoke:ParticleSystem.isPlaying", 30, "true"},
    };
    app::SimulationOptions options;
    options.seconds = 0.5;
    // The order matters: the checks below find a case's entry by its index in this list, not by
    // its name, since some watches are listed more than once.
    for (const ValueCase& c : cases) {
        options.watch.push_back(c.watch);
    }
    std::string traces[2];
    // Each pass builds the stage anew and runs it with the same options, so any difference between
    // the two texts comes from state or chance leaking into the run.
    for (std::string& text : traces) {
        std::ostringstream trace;
        std::string error;
        ASSERT_TRUE(app::Simulate(options, BuildGallery, &trace, error)) << error;
        text = trace.str();
    }
    EXPECT_EQ(traces[0], traces[1]) << "the same run gives the same bytes";

    const std::map<int, Json> frames = FrameEntries(traces[0]);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const ValueCase& c = cases[i];
        SCOPED_TRACE(std::string(c.watch) + " at frame " + std::to_string(c.frame));
        ASSERT_TRUE(frames.contains(c.frame));
        const Json& entry = frames.at(c.frame)[i];
        const std::string watch = c.watch;
        // The entry splits the watch at its colon: "Stage/Lamp:Light.intensity" becomes the path
        // "Stage/Lamp" and the watch "Light.intensity".
        EXPECT_EQ(entry["path"], watch.substr(0, watch.find(':')));
        EXPECT_EQ(entry["watch"], watch.substr(watch.find(':') + 1));
        // Fatal, because reading an absent member of a const JSON object is undefined behaviour.
        ASSERT_TRUE(entry.contains("value")) << entry.dump();
        EXPECT_TRUE(Near(entry["value"], Json::parse(c.expected)))
            << entry["value"].dump() << " instead of " << c.expected;
    }
}

TEST_F(WatchTest, TheSummaryShowsTheLastValues) {
    app::SimulationOptions options;
    options.seconds = 0.1;
    // The last watch names a real component type on an object that does not exist. That is no
    // error, since the object could still appear during the run; the summary reports it as not
    // found.
    options.watch = {"Stage/Lamp:Light.intensity", "Stage/Sign:TextMesh.text", "Stage/None:Light"};
    std::string error;
    auto summary = app::Simulate(options, BuildGallery, nullptr, error);
    ASSERT_TRUE(summary) << error;
    ASSERT_EQ(summary->watched.size(), 3u);
    ASSERT_TRUE(summary->watched[0].value);
    // The f matters: the value is held as a float, and a WatchValue made from a double would not
    // compare equal.
    EXPECT_EQ(*summary->watched[0].value, app::WatchValue{2.5f});
    const std::string text = app::FormatSummary(*summary);
    EXPECT_NE(text.find("Stage/Lamp:Light.intensity = 2.5\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Stage/Sign:TextMesh.text = \"GO\"\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Stage/None:Light: not found\n"), std::string::npos) << text;
}

// Creates Stage/Late with a light once a quarter second has passed.
class LateSpawner : public engine::Component {
public:
    void Update() override {
        // The flag keeps later frames, for which the time test also holds, from creating another
        // Late.
        if (!spawned_ && engine::Time::time() >= 0.25f) {
            spawned_ = true;
            // Created under the spawner's parent, which makes its path Stage/Late and not
            // Stage/Spawner/Late.
            GameObject::Create("Late", transform()->parent())->AddComponent<engine::Light>();
        }
    }

private:
    bool spawned_ = false;
};

// Three lifetimes that change at 0.25 s, halfway through the run: an object destroyed with its
// light, a light destroyed while its object stays, and an object that appears late.
bool BuildComingsAndGoings(std::string&) {
    GameObject* stage = GameObject::Create("Stage");
    GameObject* doomed = GameObject::Create("Doomed", stage->transform());
    doomed->AddComponent<engine::Light>();
    engine::Destroy(doomed, 0.25f);
    GameObject* fading = GameObject::Create("Fading", stage->transform());
    engine::Destroy(fading->AddComponent<engine::Light>(), 0.25f);
    GameObject::Create("Spawner", stage->transform())->AddComponent<LateSpawner>();
    return true;
}

// One letter per frame: v a value, o an object's placement, m missing, g gone, - no entry.
std::string Story(const std::map<int, Json>& frames, const std::string& watch) {
    const std::size_t colon = watch.find(':');
    const std::string path = watch.substr(0, colon);
    // An object watch has no colon, and its entries are matched by their lack of a "watch" member:
    // both sides then become the empty string.
    const std::string target = colon == std::string::npos ? "" : watch.substr(colon + 1);
    std::string story;
    for (const auto& [frame, entries] : frames) {
        // Stays '-' when no entry matches, so a watch that has ended still takes one letter per
        // frame and the story keeps the length of the run.
        char letter = '-';
        for (const Json& entry : entries) {
            if (entry["path"] != path || entry.value("watch", "") != target) {
                continue;
            }
            letter = entry.contains("gone")      ? 'g'
                     : entry.contains("missing") ? 'm'
                     : entry.contains("value")   ? 'v'
                                                 : 'o';
        }
        story += letter;
    }
    return story;
}

// "^v+g-+$" reads as values in the first frames, exactly one frame that says gone, then no entries
// at all. A target that has not appeared yet does not end its watch, so Stage/Late goes from
// missing to values.
TEST_F(WatchTest, AWatchedValueWhoseTargetGoesIsWrittenOnceAsGone) {
    const std::pair<const char*, const char*> cases[] = {
        {"Stage/Doomed:Light.intensity", "^v+g-+$"},
        {"Stage/Doomed:Light", "^v+g-+$"},
        // An object watch keeps its line, as it always did.
        {"Stage/Doomed", "^o+m+$"},
        // The object stays; the component goes.
        {"Stage/Fading:Light.color", "^v+g-+$"},
        {"Stage/Late:Light.intensity", "^m+v+$"},
    };
    app::SimulationOptions options;
    options.seconds = 0.5;
    for (const auto& [watch, story] : cases) {
        options.watch.push_back(watch);
    }
    std::ostringstream trace;
    std::string error;
    auto summary = app::Simulate(options, BuildComingsAndGoings, &trace, error);
    ASSERT_TRUE(summary) << error;
    const std::map<int, Json> frames = FrameEntries(trace.str());
    // Half a second at 60 frames per second. Frames go on having "objects" after some watches end,
    // because others in the list are still written.
    ASSERT_EQ(frames.size(), 30u);
    for (const auto& [watch, story] : cases) {
        EXPECT_TRUE(std::regex_match(Story(frames, watch), std::regex(story)))
            << watch << ": " << Story(frames, watch);
    }
    // `found` describes the end of the run, not whether the target was ever there. Index 0 is the
    // light of Doomed, which was read at first and then destroyed; index 4 is the light of Late.
    EXPECT_FALSE(summary->watched[0].found);
    EXPECT_TRUE(summary->watched[4].found);
}

// An index counts creation order and is unmoved by rearranging siblings, while a bare name follows
// sibling order. After the move below, "Stage/Coin[0]" is therefore coins[0] but "Stage/Coin" is
// coins[2].
TEST_F(WatchTest, NamesakesArePickedByCreationOrderAndPathsNameThemBack) {
    // No simulation runs here, so the test holds a Runtime of its own for as long as it creates
    // and looks up objects.
    engine::Runtime runtime;
    GameObject* stage = GameObject::Create("Stage");
    std::vector<GameObject*> coins;
    for (int i = 0; i < 3; ++i) {
        coins.push_back(GameObject::Create("Coin", stage->transform()));
    }
    // Sibling order now Coin 2, Coin 0, Coin 1.
    coins[2]->transform()->SetSiblingIndex(0);
    // Placed under the last coin in sibling order, so "Stage/Coin/Sparkle" succeeds only if the
    // search moves on from the two coins that have no such child.
    GameObject* sparkle = GameObject::Create("Sparkle", coins[1]->transform());
    // Creates a second root named Stage, which forces the same going on at the top level:
    // "Stage/Gate" has to pass over the first Stage.
    GameObject* gate = GameObject::Create("Gate", GameObject::Create("Stage")->transform());
    GameObject* lone = GameObject::Create("Lone", stage->transform());

    const std::pair<const char*, GameObject*> cases[] = {
        {"Stage/Coin[0]", coins[0]},
        {"Stage/Coin[1]", coins[1]},
        {"Stage/Coin[2]", coins[2]},
        {"Stage/Coin[3]", nullptr},
        // Without an index: the first in sibling order under which the rest of the path exists.
        {"Stage/Coin", coins[2]},
        {"Stage/Coin/Sparkle", sparkle},
        {"Stage/Coin[0]/Sparkle", nullptr},
        {"Stage/Gate", gate},
        {"Stage[1]/Gate", gate},
        {"Stage[0]/Gate", nullptr},
        {"Stage[0]/Lone", lone},
    };
    for (const auto& [path, object] : cases) {
        EXPECT_EQ(app::FindByPath(path), object) << path;
    }

    // An index is written just where namesakes make it necessary: "Gate" and "Lone" stay bare,
    // while both roots need theirs.
    const std::pair<GameObject*, const char*> names[] = {
        {coins[0], "Stage[0]/Coin[0]"},
        {coins[2], "Stage[0]/Coin[2]"},
        {sparkle, "Stage[0]/Coin[1]/Sparkle"},
        {gate, "Stage[1]/Gate"},
        {lone, "Stage[0]/Lone"},
    };
    for (const auto& [object, path] : names) {
        EXPECT_EQ(app::PathOf(*object), path);
        // The round trip must give back the very same object, so a path that PathOf produces can
        // be used as a watch.
        EXPECT_EQ(app::FindByPath(app::PathOf(*object)), object) << path;
    }
}

// The messages are compared word for word, including the order of the listed keys, so adding a
// field to Light or TextMesh means updating the texts here.
TEST_F(WatchTest, AnUnknownComponentOrKeyIsRefusedWithTheListBeforeTheRun) {
    const std::pair<const char*, const char*> cases[] = {
        {"Stage/Lamp:Light.intensty",
         "cannot watch 'Stage/Lamp:Light.intensty': Light has no key 'intensty'; its keys: "
         "lightType, color, intensity, range, spotAngle"},
        // Inherited fields first, then the probes.
        {"Stage/Sign:TextMesh.colour",
         "cannot watch 'Stage/Sign:TextMesh.colour': TextMesh has no key 'colour'; its keys: "
         "sharedMaterial, hideFlags, text, characterSize, fontSize, lineSpacing, color, anchor, "
         "alignment, material.color, material.mainTextureScale"},
        {"Stage/Lamp:Light.",
         "cannot watch 'Stage/Lamp:Light.': Light has no key ''; its keys: "
         "lightType, color, intensity, range, spotAngle"},
        {"Stage/Lamp:",
         "cannot watch 'Stage/Lamp:': name a component after ':', as in "
         "Stage/Lamp:Light or Stage/Lamp:Light.intensity"},
        {"Stage//Lamp",
         "cannot watch 'Stage//Lamp': the object path 'Stage//Lamp' has an empty "
         "name"},
        {"Stage/Coin[x]:Light",
         "cannot watch 'Stage/Coin[x]:Light': the index in 'Coin[x]' "
         "must count namesakes from 0, as in Coin[2]"},
        {"Stage/Coin[-1]",
         "cannot watch 'Stage/Coin[-1]': the index in 'Coin[-1]' must count "
         "namesakes from 0, as in Coin[2]"},
        {":Light", "cannot watch ':Light': the object path is empty"},
    };
    for (const auto& [watch, message] : cases) {
        app::SimulationOptions options;
        // The first watch is valid, which shows that one bad entry is enough to refuse the whole
        // run.
        options.watch = {"Stage/Lamp", watch};
        bool built = false;
        std::string error;
        // The builder records that it was called, so the check below can tell a refusal before
        // building from a failure after it.
        EXPECT_FALSE(app::Simulate(
            options, [&built](std::string& e) { return built = BuildGallery(e); }, nullptr, error));
        EXPECT_EQ(error, message);
        EXPECT_FALSE(built) << "refused before the stage was built";
    }

    app::SimulationOptions options;
    options.watch = {"Stage/Lamp:Lihgt.intensity"};
    std::string error;
    EXPECT_FALSE(app::Simulate(options, BuildGallery, nullptr, error));
    // This message lists the component types, so the test fixes just its beginning and one stretch
    // of the list, and new types elsewhere do not break it.
    EXPECT_TRUE(
        error.starts_with("cannot watch 'Stage/Lamp:Lihgt.intensity': no component type "
                          "'Lihgt'; the types: "))
        << error;
    EXPECT_NE(error.find(", Light, LightAdjuster, "), std::string::npos) << error;
}

// Next is given one reading per frame and answers Missing until a first value comes, then Value
// while the target holds, Gone once when it is lost, and Ended from then on. Ended is final: in
// "destroyed" a value that comes back after the loss is not reported again.
TEST(WatchLifetimeTest, AWatchEndsWhenItsTargetGoesOrItsValueChangesKind) {
    using Report = app::WatchLifetime::Report;
    const std::optional<app::WatchValue> none;
    // A reading that exists but holds nothing, such as an unset reference. It differs from `none`,
    // where there was no target to read.
    const app::WatchValue empty{};
    const app::WatchValue one{1};
    const app::WatchValue two{2};
    const app::WatchValue text{std::string("a")};
    // `readings` and `reports` run in parallel: report i is the answer to reading i.
    struct Case {
        const char* name;
        std::vector<std::optional<app::WatchValue>> readings;
        std::vector<Report> reports;
    };
    // The first value that is not empty settles the kind. In the last case empty settles nothing,
    // text does, and the number that follows is a change of kind and so Gone. Empty readings in
    // between are accepted, and 1 followed by 2 is the same kind.
    const Case cases[] = {
        {"not there yet", {none, none, one}, {Report::Missing, Report::Missing, Report::Value}},
        {"a value that changes", {one, two}, {Report::Value, Report::Value}},
        {"destroyed",
         {one, none, none, one},
         {Report::Value, Report::Gone, Report::Ended, Report::Ended}},
        {"kind changed", {one, text, one}, {Report::Value, Report::Gone, Report::Ended}},
        {"empty fits any kind",
         {empty, text, empty, text},
         {Report::Value, Report::Value, Report::Value, Report::Value}},
        {"the first kind holds", {empty, text, one}, {Report::Value, Report::Value, Report::Gone}},
    };
    for (const Case& c : cases) {
        // A new object for each case, because it remembers the kind and whether the watch has
        // ended.
        app::WatchLifetime lifetime;
        std::vector<Report> reports;
        for (const auto& reading : c.readings) {
            reports.push_back(lifetime.Next(reading));
        }
        EXPECT_EQ(reports, c.reports) << c.name;
    }
}

}  // namespace
