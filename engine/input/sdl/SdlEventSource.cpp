/*
 * Brings SDL events to the game in two steps: Describe restates an SDL_Event as a WindowEvent
 * without judging it, then Translate decides whether that is a device report, a window control or
 * nothing. Pump pulls WindowEvents from events_, which is PollSdl unless the constructor was given
 * another queue, and merges their controls into controls_ until TakeControls collects them. In a
 * frame it applies reports to the devices; between frames it keeps just the pointer position and
 * whether something was pressed, and leaves a release due for the next frame.
 */
#include "engine/input/sdl/SdlEventSource.h"

#include "engine/input/InputModule.h"
#include "engine/input/InputTimeline.h"

#include <SDL.h>

#include <utility>

namespace engine {
namespace {

using Kind = TimedInput::Kind;

// Covers game keys and window control keys alike; IsGameKey and ControlKey sort them later. A new
// key needs a case here first, since None matches neither of them.
KeyCode KeyOf(SDL_Keycode key) {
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
        case SDLK_ESCAPE:
            return KeyCode::Escape;
        case SDLK_a:
            return KeyCode::A;
        case SDLK_b:
            return KeyCode::B;
        case SDLK_d:
            return KeyCode::D;
        case SDLK_j:
            return KeyCode::J;
        case SDLK_q:
            return KeyCode::Q;
        case SDLK_r:
            return KeyCode::R;
        case SDLK_s:
            return KeyCode::S;
        case SDLK_w:
            return KeyCode::W;
        case SDLK_F3:
            return KeyCode::F3;
        case SDLK_F11:
            return KeyCode::F11;
        default:
            return KeyCode::None;
    }
}

// Fills in just the fields that matter for the kind and leaves the rest at their defaults.
// Repeats, other buttons and synthesized events are flagged rather than dropped, because Translate
// does the filtering.
WindowEvent Describe(const SDL_Event& event) {
    using WKind = WindowEvent::Kind;
    WindowEvent out;
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            out.kind = event.type == SDL_KEYDOWN ? WKind::KeyDown : WKind::KeyUp;
            out.key = KeyOf(event.key.keysym.sym);
            out.repeat = event.key.repeat != 0;
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            out.kind = event.type == SDL_MOUSEBUTTONDOWN ? WKind::MouseDown : WKind::MouseUp;
            out.primaryButton = event.button.button == SDL_BUTTON_LEFT;
            out.synthesized = event.button.which == SDL_TOUCH_MOUSEID;
            out.position = {static_cast<float>(event.button.x), static_cast<float>(event.button.y)};
            break;
        case SDL_MOUSEMOTION:
            out.kind = WKind::MouseMove;
            out.synthesized = event.motion.which == SDL_TOUCH_MOUSEID;
            out.position = {static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)};
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            out.kind = event.type == SDL_FINGERDOWN ? WKind::FingerDown
                       : event.type == SDL_FINGERUP ? WKind::FingerUp
                                                    : WKind::FingerMove;
            // SDL can also turn mouse clicks into touches.
            out.synthesized = event.tfinger.touchId == SDL_MOUSE_TOUCHID;
            // Still 0..1 across the window; Translate scales it, as it has the mapping with the
            // window's size.
            out.position = {event.tfinger.x, event.tfinger.y};
            out.fingerId = static_cast<int>(event.tfinger.fingerId);
            break;
        case SDL_WINDOWEVENT:
            // Other window events, such as a move or an expose, become None and have no effect.
            out.kind = event.window.event == SDL_WINDOWEVENT_CLOSE          ? WKind::Closed
                       : event.window.event == SDL_WINDOWEVENT_FOCUS_LOST   ? WKind::FocusLost
                       : event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED ? WKind::FocusGained
                       : event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ? WKind::Resized
                                                                            : WKind::None;
            break;
        // On mobile systems, going to the background and coming back are handled like a window
        // losing and gaining focus.
        case SDL_APP_WILLENTERBACKGROUND:
            out.kind = WKind::FocusLost;
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            out.kind = WKind::FocusGained;
            break;
        case SDL_QUIT:
        case SDL_APP_TERMINATING:
            out.kind = WKind::Quit;
            break;
        default:
            break;
    }
    return out;
}

// Decides which keys may reach the devices. Escape, F11, Q and F3 fall to default and act through
// ControlKey alone, so the two sets must stay disjoint for a control key never to act as game
// input.
bool IsGameKey(KeyCode key) {
    switch (key) {
        case KeyCode::UpArrow:
        case KeyCode::DownArrow:
        case KeyCode::LeftArrow:
        case KeyCode::RightArrow:
        case KeyCode::Space:
        case KeyCode::RightAlt:
        case KeyCode::Return:
        case KeyCode::A:
        case KeyCode::B:
        case KeyCode::D:
        case KeyCode::J:
        case KeyCode::R:
        case KeyCode::S:
        case KeyCode::W:
            return true;
        default:
            return false;
    }
}

// Compares the key with each control in turn, so None or a game key returns controls with nothing
// set.
WindowControls ControlKey(KeyCode key) {
    WindowControls controls;
    controls.togglePause = key == KeyCode::Escape;
    controls.toggleFullscreen = key == KeyCode::F11;
    controls.quit = key == KeyCode::Q;
    controls.toggleDebugOverlay = key == KeyCode::F3;
    return controls;
}

// The unused fields keep neutral values: a key report has position zero, a pointer report has
// KeyCode::None.
TimedInput Report(Kind kind, Vec2 position = Vec2(0.0f), int fingerId = 0,
                  KeyCode key = KeyCode::None) {
    TimedInput input;
    input.kind = kind;
    input.position = position;
    input.fingerId = fingerId;
    input.key = key;
    return input;
}

}  // namespace

WindowControls& WindowControls::operator|=(const WindowControls& other) {
    // A toggle asked for twice between two looks is no change.
    togglePause = togglePause != other.togglePause;
    // Works as exclusive or: one press gives true, a second before the controls are taken gives
    // false again.
    toggleFullscreen = toggleFullscreen != other.toggleFullscreen;
    quit = quit || other.quit;
    toggleDebugOverlay = toggleDebugOverlay != other.toggleDebugOverlay;
    // From here on the flags latch. Losing and regaining focus between two looks leaves both
    // focusLost and focusGained set, and their order is not kept.
    focusLost = focusLost || other.focusLost;
    focusGained = focusGained || other.focusGained;
    resized = resized || other.resized;
    pressedBetweenFrames = pressedBetweenFrames || other.pressedBetweenFrames;
    return *this;
}

// Depends on its arguments alone and changes no device, so the same event and mapping give the
// same result.
SdlEventSource::Translation SdlEventSource::Translate(const WindowEvent& event,
                                                      const ScreenMapping& mapping) {
    using WKind = WindowEvent::Kind;
    Translation translation;
    switch (event.kind) {
        case WKind::KeyDown:
        case WKind::KeyUp:
            // Drops repeats for controls and game keys together, so holding F11 switches
            // fullscreen once.
            if (event.repeat) {
                break;
            }
            // Controls act on the press. If the release counted too, letting go of Escape would
            // toggle the pause straight back.
            if (event.kind == WKind::KeyDown) {
                translation.controls = ControlKey(event.key);
            }
            if (IsGameKey(event.key)) {
                translation.input =
                    Report(event.kind == WKind::KeyDown ? Kind::KeyDown : Kind::KeyUp, Vec2(0.0f),
                           0, event.key);
            }
            break;
        case WKind::MouseDown:
        case WKind::MouseUp:
            if (!event.synthesized && event.primaryButton) {
                // For a 400x300 Screen in a 1000x600 window and drawable, the scale is 2 and the
                // area 800x600 with bars 100 wide. A click at (50, 300) maps to x = (50 - 100) *
                // 400 / 800 = -25, clamped to 0, and y = 150.
                translation.input =
                    Report(event.kind == WKind::MouseDown ? Kind::PointerDown : Kind::PointerUp,
                           mapping.WindowToScreen(event.position));
            }
            break;
        case WKind::MouseMove:
            if (!event.synthesized) {
                translation.input =
                    Report(Kind::PointerMove, mapping.WindowToScreen(event.position));
            }
            break;
        case WKind::FingerDown:
        case WKind::FingerMove:
        case WKind::FingerUp:
            if (!event.synthesized) {
                const Kind kind = event.kind == WKind::FingerDown ? Kind::TouchDown
                                  : event.kind == WKind::FingerUp ? Kind::TouchUp
                                                                  : Kind::TouchMove;
                // Turns the fraction into window points first: (0.25, 0.5) in an 800x600 window is
                // (200, 300).
                const Vec2 position = mapping.WindowToScreen(
                    {event.position.x * mapping.window.x, event.position.y * mapping.window.y});
                translation.input = Report(kind, position, event.fingerId);
            }
            break;
        case WKind::Closed:
        case WKind::Quit:
            translation.controls.quit = true;
            break;
        case WKind::FocusLost:
            translation.controls.focusLost = true;
            break;
        case WKind::FocusGained:
            translation.controls.focusGained = true;
            break;
        case WKind::Resized:
            translation.controls.resized = true;
            break;
        case WKind::None:
            break;
    }
    return translation;
}

std::optional<WindowEvent> SdlEventSource::PollSdl() {
    SDL_Event event;
    if (SDL_PollEvent(&event) == 0) {
        return std::nullopt;
    }
    // An event of no interest still comes back as a WindowEvent of kind None, because nullopt
    // would tell Pump that the queue is empty and end the drain early.
    return Describe(event);
}

WindowEvent SdlEventSource::FromSdl(const SDL_Event& event) {
    return Describe(event);
}

// Both functions are called in every pump and must not be empty, since calling an empty
// std::function throws.
SdlEventSource::SdlEventSource(MappingProvider mapping, EventQueue events)
    : mappingProvider_(std::move(mapping)), events_(std::move(events)) {}

// The registered lambda refers to this object, which must therefore neither move nor die while the
// module can still call it.
void SdlEventSource::AttachTo(Runtime& runtime) {
    runtime.Module<InputModule>().AddSource([this](double) { Pump(true); });
}

void SdlEventSource::PumpBetweenFrames() {
    Pump(false);
}

// Swaps in fresh controls, so a request is delivered once.
WindowControls SdlEventSource::TakeControls() {
    return std::exchange(controls_, WindowControls{});
}

void SdlEventSource::Pump(bool inFrame) {
    // Settles what PumpBetweenFrames left behind. It comes before the loop so that presses
    // arriving in this frame survive the release.
    if (inFrame && releasePending_) {
        releasePending_ = false;
        InputDevice::ReleaseAll();
        if (pointerSeenBetweenFrames_) {
            InputDevice::MoveMouse(*pointerSeenBetweenFrames_);
            pointerSeenBetweenFrames_.reset();
        }
    }
    mapping_ = mappingProvider_();
    // Runs until the queue returns nullopt, so a custom queue has to run dry at some point or the
    // frame never starts.
    while (const std::optional<WindowEvent> event = events_()) {
        const Translation translation = Translate(*event, mapping_);
        controls_ |= translation.controls;
        if (translation.controls.resized) {
            // The rest of this drain then uses the new size.
            mapping_ = mappingProvider_();
        }
        // Lets go of held input at once, since the matching key and button releases may go to
        // another window. Events later in the queue can still press again.
        if (translation.controls.focusLost && inFrame) {
            InputDevice::ReleaseAll();
        }
        if (!translation.input) {
            continue;
        }
        if (inFrame) {
            ApplyToDevices(*translation.input);
        } else {
            // Touches and keys leave no position behind; only the pointer is put back at the next
            // frame start.
            const Kind kind = translation.input->kind;
            if (kind == Kind::PointerMove || kind == Kind::PointerDown || kind == Kind::PointerUp) {
                pointerSeenBetweenFrames_ = translation.input->position;
            }
            // Set here and not in Translate, which cannot know whether frames are running. Other
            // mouse buttons and synthesized events do not count, as they yielded no input above.
            controls_.pressedBetweenFrames = controls_.pressedBetweenFrames ||
                                             kind == Kind::PointerDown || kind == Kind::TouchDown;
        }
    }
    if (!inFrame) {
        // Due after any pump between frames, even one that found no events, because input held
        // before the frames stopped may have been released unnoticed.
        releasePending_ = true;
    }
}

}  // namespace engine
