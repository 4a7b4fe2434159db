#pragma once

#include "engine/anim/AnimatorController.h"
#include "engine/core/Component.h"
#include "engine/core/DataAsset.h"
#include "engine/core/GameObject.h"
#include "engine/math/Color.h"
#include "support/Recorder.h"

#include <string>
#include <vector>

namespace scene_tests {

enum class Mood { Calm = 0, Angry = 5, Sleepy = 9 };

// Holds one designer field of every kind.
class FieldZoo : public engine::Component {
public:
    bool flag = true;
    int count = 7;
    float ratio = 0.5f;
    std::string label = "zoo";
    engine::Vec2 size{1.0f, 2.0f};
    engine::Vec3 offset{0.0f, 1.0f, 0.0f};
    engine::Vec4 weights{0.25f};
    engine::Color tint = engine::Color::White();
    Mood mood = Mood::Calm;
    std::vector<float> steps;
    std::vector<Mood> moods;
    engine::Ref<engine::GameObject> target;
    engine::Ref<engine::Transform> anchor;
    engine::Ref<FieldZoo> buddy;
    engine::Ref<engine::GameObject> prefab;
    engine::Ref<engine::AnimatorController> controller;
    std::vector<engine::Ref<engine::GameObject>> targets;
};

// Adds one field of its own to FieldZoo's.
class FieldZooChild : public FieldZoo {
public:
    float extra = 3.0f;
};

// Writes "<label>.<Hook>" to the shared journal; OnValidate and Awake note the label seen then.
class StageRecorder : public engine::Component {
public:
    static testing_support::Journal* journal;
    std::string label = "?";

    void OnValidate() override { Note("OnValidate"); }
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override { Note("Update"); }

private:
    void Note(const char* hook) {
        if (journal) {
            journal->Add(label + "." + hook);
        }
    }
};

// Setters with a visible order, for declaration-order checks.
class OrderedSetters : public engine::Component {
public:
    std::vector<std::string>* written = nullptr;
    int first() const { return first_; }
    void SetFirst(int value) { Write("first", first_, value); }
    int second() const { return second_; }
    void SetSecond(int value) { Write("second", second_, value); }

private:
    void Write(const char* name, int& slot, int value) {
        slot = value;
        if (written) {
            written->push_back(name);
        }
    }
    int first_ = 0;
    int second_ = 0;
};

// A stage asset kind of the tests' own: {"type": "Note", "name": ..., "text": ...}.
class NoteAsset : public engine::DataAsset {
public:
    std::string text;
};

// A component type nobody registers.
class Unregistered : public engine::Component {};

// Registered as needing an Animator beside it.
class Puppet : public engine::Component {};

// Registers the game's and the test types in the global registry (once).
void RegisterSceneTestTypes();

}  // namespace scene_tests
