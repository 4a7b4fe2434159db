#pragma once

#include "engine/input/ScreenMapping.h"
#include "engine/input/TimedInput.h"
#include "engine/input/WindowEvent.h"

#include <functional>
#include <optional>

union SDL_Event;

namespace engine {

class Runtime;

// What a window asks of its game loop. None of it is game input: these keys never reach the
// input devices.
struct WindowControls {
    bool togglePause = false;         // Escape
    bool toggleFullscreen = false;    // F11
    bool quit = false;                // Q, or the window closed
    bool toggleDebugOverlay = false;  // F3
    bool focusLost = false;           // the game pauses; the devices are already released
    bool focusGained = false;         // the window (or the app) is back in front
    bool resized = false;             // the drawable changed size
    // A pointer or finger went down while no frames ran (a tap on a paused window); like all
    // input between frames it never reaches the devices.
    bool pressedBetweenFrames = false;

    WindowControls& operator|=(const WindowControls& other);
    bool operator==(const WindowControls&) const = default;
};

// The only place where SDL's events become engine input: mouse (left button as button 0),
// fingers and the game's keys go to InputDevice, positions mapped from the window into Screen
// pixels through the letterbox; window controls are gathered for the game loop instead. SDL's
// events are read as WindowEvents, so the translation does not depend on SDL's types.
class SdlEventSource {
public:
    struct Translation {
        std::optional<TimedInput> input;  // the device report, its time left at 0
        WindowControls controls;
    };

    // What one event means, given where the Screen sits in the window. Key repeats, other mouse
    // buttons and synthesized events mean nothing.
    static Translation Translate(const WindowEvent& event, const ScreenMapping& mapping);

    // The next event of SDL's queue, or none when it is empty.
    static std::optional<WindowEvent> PollSdl();
    // What one of SDL's events is, for tools that read SDL's queue before the game does.
    static WindowEvent FromSdl(const SDL_Event& event);

    // Asked before each pump and after a resize, so positions follow the window's current size.
    using MappingProvider = std::function<ScreenMapping()>;
    // Where events come from: SDL's queue, or a test's.
    using EventQueue = std::function<std::optional<WindowEvent>()>;
    explicit SdlEventSource(MappingProvider mapping, EventQueue events = PollSdl);

    // Pumps SDL's events into the input devices at every frame start of `runtime`, just before
    // the frame's input sample, so that a recorder stamps them with the frame they act in.
    void AttachTo(Runtime& runtime);
    // Pumps events while no frames run (paused) for their window controls only: game input is
    // dropped, and the next frame start releases every device and puts the pointer where it was
    // last seen, so that nothing stays held and nothing lands between two frames.
    void PumpBetweenFrames();
    // The controls gathered since the last call.
    WindowControls TakeControls();

private:
    void Pump(bool inFrame);

    MappingProvider mappingProvider_;
    EventQueue events_;
    ScreenMapping mapping_;
    WindowControls controls_;
    bool releasePending_ = false;
    std::optional<Vec2> pointerSeenBetweenFrames_;
};

}  // namespace engine
