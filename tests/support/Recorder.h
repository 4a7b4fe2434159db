#pragma once

#include "engine/core/Component.h"

#include <string>
#include <vector>

namespace testing_support {

// A shared, ordered record of what ran, so tests assert on the sequence instead of re-deriving it.
class Journal {
public:
    void Add(std::string entry) { entries_.push_back(std::move(entry)); }
    const std::vector<std::string>& entries() const { return entries_; }
    void Clear() { entries_.clear(); }

private:
    std::vector<std::string> entries_;
};

// Writes "<label>.<Hook>" to the journal for each lifecycle hook the runtime calls.
class HookRecorder : public engine::Component {
public:
    // Given at construction, so that Awake, which runs inside AddComponent, is recorded too.
    explicit HookRecorder(Journal* journal = nullptr, std::string label = "c",
                          bool recordFrames = true)
        : journal(journal), label(std::move(label)), recordFrames(recordFrames) {}

    Journal* journal;
    std::string label;
    bool recordFrames;  // Update, FixedUpdate and LateUpdate too

    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override { NoteFrame("Update"); }
    void FixedUpdate() override { NoteFrame("FixedUpdate"); }
    void LateUpdate() override { NoteFrame("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }

private:
    void Note(const char* hook) {
        if (journal) {
            std::string entry = label;
            entry.append(".").append(hook);
            journal->Add(std::move(entry));
        }
    }
    void NoteFrame(const char* hook) {
        if (recordFrames) {
            Note(hook);
        }
    }
};

}  // namespace testing_support
