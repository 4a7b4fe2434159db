/*
 * Turns SDL events into two things: TimedInput reports for the input devices and WindowControls
 * for the game loop. Translate works out what a single event means from its arguments alone; Pump
 * drains SDL's queue through it, merges the controls into controls_ and, during a frame, applies
 * the reports at once. Between frames the reports are dropped except for the last pointer
 * position, and the next in-frame pump first releases the devices. TakeControls hands the gathered
 * controls over and clears them.
 */
#include "engine/input/SdlEventSource.h"

#include "engine/input/InputModule.h"
#include "engine/input/InputTimeline.h"

#include <SDL.h>

#include <utility>

namespace engine {
namespace {

using Kind = TimedInput::Kind;

// Matches SDL keycodes, which follow the keyboard layout, so W means the key that types w wherever
// it sits. A key without a case yields nullopt and no device report.
std::optional<KeyCode> GameKey(SDL_Keycode key) {
    switch (key) {
        case SDLK_UP:
            return KeyCode::UpArrow;
        case SDLK_DOWN:
            return KeyCode::DownArrow;
        case SDLK_LEFT:
            return KeyCode::LeftArrow;
        case SDLK_RIGHT:
            return KeyCode::RightArrow;
        case SDLK_SPACE:
            return KeyCode::Space;
        case SDLK_RALT:
            return KeyCode::RightAlt;
        case SDLK_RETURN:
            return KeyCode::Return;
        case SDLK_a:
            return KeyCode::A;
        case SDLK_b:
            return KeyCode::B;
        case SDLK_d:
            return KeyCode::D;
        case SDLK_j:
            return KeyCode::J;
        case SDLK_s:
            return KeyCode::S;
        case SDLK_w:
            return KeyCode::W;
        default:
            return std::nullopt;
    }
}

// Shares no key with GameKey, so one press gives a window control or a device report, not both.
// Other keys leave every flag false, which changes nothing when merged.
WindowControls ControlKey(SDL_Keycode key) {
    WindowControls controls;
    controls.togglePause = key == SDLK_ESCAPE;
    controls.toggleFullscreen = key == SDLK_F11;
    controls.restart = key == SDLK_r;
    controls.quit = key == SDLK_q;
    controls.toggleDebugOverlay = key == SDLK_F3;
    return controls;
}

// Leaves time at 0: Pump applies the report right away instead of scheduling it.
TimedInput Report(Kind kind, Vec2 position = Vec2(0.0f), int fingerId = 0,
                  KeyCode key = KeyCode::None) {
    TimedInput input;
    input.kind = kind;
    input.position = position;
    input.fingerId = fingerId;
    input.key = key;
    return input;
}

std::optional<TimedInput> Key(const SDL_KeyboardEvent& event) {
    const std::optional<KeyCode> key = GameKey(event.keysym.sym);
    // A held key sends SDL_KEYDOWN again and again; passing the repeats on would report new
    // presses without a release between them.
    if (!key || event.repeat != 0) {
        return std::nullopt;
    }
    return Report(event.type == SDL_KEYDOWN ? Kind::KeyDown : Kind::KeyUp, Vec2(0.0f), 0, *key);
}

std::optional<TimedInput> Finger(const SDL_TouchFingerEvent& event, const ScreenMapping& mapping) {
    // SDL can also turn mouse clicks into touches; the mouse itself already reports them.
    if (event.touchId == SDL_MOUSE_TOUCHID) {
        return std::nullopt;
    }
    // Whatever is neither down nor up counts as a move, so callers must pass finger events only.
    const Kind kind = event.type == SDL_FINGERDOWN ? Kind::TouchDown
                      : event.type == SDL_FINGERUP ? Kind::TouchUp
                                                   : Kind::TouchMove;
    // SDL gives fingers as 0..1 across the window while WindowToScreen expects window points: x
    // 0.5 in a window 800 wide becomes 400.
    const Vec2 position =
        mapping.WindowToScreen({event.x * mapping.window.x, event.y * mapping.window.y});
    return Report(kind, position, static_cast<int>(event.fingerId));
}

WindowControls Window(const SDL_WindowEvent& event) {
    WindowControls controls;
    controls.quit = event.event == SDL_WINDOWEVENT_CLOSE;
    controls.focusLost = event.event == SDL_WINDOWEVENT_FOCUS_LOST;
    // SIZE_CHANGED also covers sizes the program sets itself, which SDL_WINDOWEVENT_RESIZED does
    // not.
    controls.resized = event.event == SDL_WINDOWEVENT_SIZE_CHANGED;
    return controls;
}

}  // namespace

WindowControls& WindowControls::operator|=(const WindowControls& other) {
    // A toggle asked for twice between two looks is no change.
    togglePause = togglePause != other.togglePause;
    // Two F11 presses before TakeControls go false, true, false and cancel out.
    toggleFullscreen = toggleFullscreen != other.toggleFullscreen;
    // Requests that are not toggles stay set until taken, however many events follow.
    restart = restart || other.restart;
    quit = quit || other.quit;
    toggleDebugOverlay = toggleDebugOverlay != other.toggleDebugOverlay;
    focusLost = focusLost || other.focusLost;
    resized = resized || other.resized;
    return *this;
}

SdlEventSource::Translation SdlEventSource::Translate(const SDL_Event& event,
                                                      const ScreenMapping& mapping) {
    Translation translation;
    switch (event.type) {
        case SDL_KEYDOWN:
            // Without this check a held Escape would flip togglePause with every repeat.
            if (event.key.repeat == 0) {
                translation.controls = ControlKey(event.key.keysym.sym);
            }
            translation.input = Key(event.key);
            break;
        case SDL_KEYUP:
            translation.input = Key(event.key);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // A touch may also arrive as a mouse event marked SDL_TOUCH_MOUSEID. Its finger event
            // is reported already, so taking both would make one tap act twice.
            if (event.button.which != SDL_TOUCH_MOUSEID && event.button.button == SDL_BUTTON_LEFT) {
                translation.input =
                    Report(event.type == SDL_MOUSEBUTTONDOWN ? Kind::PointerDown : Kind::PointerUp,
                           mapping.WindowToScreen({static_cast<float>(event.button.x),
                                                   static_cast<float>(event.button.y)}));
            }
            break;
        case SDL_MOUSEMOTION:
            if (event.motion.which != SDL_TOUCH_MOUSEID) {
                translation.input =
                    Report(Kind::PointerMove,
                           mapping.WindowToScreen({static_cast<float>(event.motion.x),
                                                   static_cast<float>(event.motion.y)}));
            }
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            translation.input = Finger(event.tfinger, mapping);
            break;
        case SDL_WINDOWEVENT:
            translation.controls = Window(event.window);
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            translation.controls.focusLost = true;
            break;
        case SDL_QUIT:
        case SDL_APP_TERMINATING:
            translation.controls.quit = true;
            break;
        default:
            break;
    }
    return translation;
}

SdlEventSource::SdlEventSource(MappingProvider mapping) : mappingProvider_(std::move(mapping)) {}

// The lambda holds a bare this, so the source must stay alive and at the same address for as long
// as the module may call it.
void SdlEventSource::AttachTo(Runtime& runtime) {
    runtime.Module<InputModule>().AddSource([this](double) { Pump(true); });
}

void SdlEventSource::PumpBetweenFrames() {
    Pump(false);
}

WindowControls SdlEventSource::TakeControls() {
    return std::exchange(controls_, WindowControls{});
}

void SdlEventSource::Pump(bool inFrame) {
    // Has to run before the queue is drained, or the release would undo presses that arrive in
    // this very frame.
    if (inFrame && releasePending_) {
        releasePending_ = false;
        InputDevice::ReleaseAll();
        if (pointerSeenBetweenFrames_) {
            InputDevice::MoveMouse(*pointerSeenBetweenFrames_);
            pointerSeenBetweenFrames_.reset();
        }
    }
    mapping_ = mappingProvider_();
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        const Translation translation = Translate(event, mapping_);
        controls_ |= translation.controls;
        // Events later in the same drain must be mapped with the new size, not the one read before
        // the loop.
        if (translation.controls.resized) {
            mapping_ = mappingProvider_();
        }
        // Between frames no release is needed here, as releasePending_ brings one at the next
        // frame start.
        if (translation.controls.focusLost && inFrame) {
            InputDevice::ReleaseAll();
        }
        if (!translation.input) {
            continue;
        }
        if (inFrame) {
            ApplyToDevices(*translation.input);
        } else if (translation.input->kind == Kind::PointerMove ||
                   translation.input->kind == Kind::PointerDown ||
                   translation.input->kind == Kind::PointerUp) {
            // Later positions overwrite earlier ones, and a button press leaves its position but
            // not its press.
            pointerSeenBetweenFrames_ = translation.input->position;
        }
    }
    if (!inFrame) {
        // Set even when the queue was empty: a key held when the frames stopped must not still
        // count as held when they resume.
        releasePending_ = true;
    }
}

}  // namespace engine
