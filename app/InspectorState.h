#pragma once

#include "engine/core/GameObject.h"
#include "engine/math/Math.h"

#include <string>

namespace engine {
class Camera;
}

namespace app {

// What the live inspector holds between frames, apart from its drawing: whether it is open,
// the selected object (emptied when the object goes, e.g. on a reload), and whether it holds the
// game's frames. Frames are held only while it is open: closing it lets the game run on.
class InspectorState {
public:
    bool open() const { return open_; }
    void Toggle() { open_ = !open_; }

    engine::GameObject* selection() const { return selection_.get(); }
    void Select(engine::GameObject* object) { selection_ = object; }
    // Selects what lies under the Screen point (InspectorPick), or nothing.
    void PickAt(const engine::Camera& camera, engine::Vec2 screenPoint);

    bool paused() const { return paused_; }
    void SetPaused(bool paused) { paused_ = paused; }
    // Holds the frames after letting exactly one more run.
    void Step();
    // Asked once per loop: whether the game runs a frame now.
    bool TakeFrame();

    // The selection as a stage file's object entry, indented text; logs a line naming what was
    // copied. Empty when nothing is selected.
    std::string CopySelection() const;

private:
    bool open_ = false;
    bool paused_ = false;
    bool stepPending_ = false;
    engine::Ref<engine::GameObject> selection_;
};

}  // namespace app
