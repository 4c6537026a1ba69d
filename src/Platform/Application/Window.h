// The game's window: a window with a renderer (the GPU with vsync when there is one, the
// software renderer otherwise), the game's portrait viewport letterboxed inside it, and the
// operating system's events turned into what the game and the editor understand: one pointer
// (the left mouse button or the first finger) in viewport pixels, the other mouse buttons and
// the wheel, keys and typed text, focus changes, and the close button.
//
// Supports: resizing, high-DPI outputs (the viewport is in output pixels), mouse and touch.
// The header is sealed: nothing of the windowing library shows here, so the game's drivers and
// the editor are written against this class alone. The render system reaches the renderer
// through WindowNative.h, which is for the platform layer only.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Application/Display.h"
#include "Platform/Engine/Math.h"

namespace Platform::Application {

class WindowNative;

class Window {
public:
    // Where a window is and how big, in screen points, frame excluded.
    struct Placement {
        int x = 0, y = 0, width = 0, height = 0;
        bool operator==(const Placement&) const = default;
    };

    struct Options {
        std::string title = "CoveRun";
        int width = 540, height = 960;  // window points, centred on the display...
        // ... unless the window is to be the largest portrait window that fits the display
        bool fitDisplay = false;
        // ... and the last run's placement wins over both while it still lies on a display.
        std::optional<Placement> remembered;
        bool vsync = true;
        bool software = false;          // skip the GPU renderer
        int aspectWidth = 9, aspectHeight = 16;
    };

    // Keys by what is printed on them (the layout's meaning, not the position). Keypad digits,
    // plus and minus read as the main keys.
    enum class Key {
        Unknown,
        A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
        Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
        F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
        Escape, Enter, Tab, Space, Backspace, Delete, Insert, Home, End, PageUp, PageDown,
        Left, Right, Up, Down,
        Plus, Minus, Equals, BracketLeft, BracketRight, Slash, Backslash, Comma, Period, Semicolon,
        Apostrophe, Grave,
    };

    // Modifier keys held with a key or a pointer event.
    struct Modifiers {
        bool shift = false, ctrl = false, alt = false;
        bool operator==(const Modifiers&) const = default;
    };

    // Mouse buttons. Only the primary one (or the first finger) is the game's pointer; the
    // others come as their own presses for tools that want them (the editor pans with the middle
    // button).
    enum class Button { Primary, Middle, Secondary };

    struct Event {
        enum class Kind {
            Quit,          // the close button or the desktop asked the window to close
            FocusGained,
            FocusLost,
            Resized,
            PointerDown,   // `button` pressed at `position`
            PointerMove,   // `position`: the held pointer, or the mouse hovering over the game
            PointerUp,
            Wheel,         // `wheel` steps (positive away from the player) at `position`
            KeyDown,       // `key` with `modifiers`; `repeat` when the key is held
            KeyUp,
            Text,          // `text`: UTF-8 typed text (a key press that types, after layout)
        };
        Event() = default;
        Event(Kind k, Engine::Vector2 p = {}) : kind(k), position(p) {}

        Kind kind = Kind::Quit;
        Engine::Vector2 position;  // viewport pixels, top-left origin (pointer and wheel events)
        Button button = Button::Primary;
        Modifiers modifiers;
        Key key = Key::Unknown;
        bool repeat = false;
        float wheel = 0;
        std::string text;
    };

    // Opens the window; null with `error` filled when there is no display or no renderer.
    static std::unique_ptr<Window> Open(const Options& options, std::string& error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    const std::string& RendererName() const { return rendererName_; }
    bool IsAccelerated() const { return accelerated_; }
    bool HasVsync() const { return vsync_; }
    int RefreshRate() const { return refreshRate_; }

    // The renderer's output in pixels and the game's picture inside it.
    int OutputWidth() const { return outputW_; }
    int OutputHeight() const { return outputH_; }
    Display::Area Viewport() const { return viewport_; }

    // Reads every pending event. Sizes are refreshed before the events are returned.
    std::vector<Event> PollEvents();
    // Adds an event to the next PollEvents, after the system's own: automation (and the tests)
    // drive the window's loop with it as the desktop would.
    void Inject(Event event) { injected_.push_back(std::move(event)); }
    // Window points (mouse) and normalised window coordinates (touch) to viewport pixels.
    Engine::Vector2 WindowToViewport(float x, float y) const;
    Engine::Vector2 TouchToViewport(float nx, float ny) const;
    bool InViewport(Engine::Vector2 p) const;

    // Minimised or hidden: nothing it draws is seen.
    bool IsHidden() const;
    // Where the window is now (what the next start restores).
    Placement CurrentPlacement() const;
    void SetTitle(const std::string& title);

    // Starts a frame's picture: the bars around the viewport in the window's background colour,
    // or the whole output when `whole` (a renderer that does not cover the viewport itself).
    void BeginFrame(bool whole);
    // Shows the frame (waits for the display when vsync works).
    void Present();
    // Writes the viewport as drawn so far (before Present) to a PNG; false when the renderer
    // cannot read it back or the file cannot be written (logged).
    bool SavePicture(const std::string& file);

    // Asks the desktop not to blank the screen or start its screensaver while the game runs
    // (on), or lets it again (off).
    void InhibitScreenSaver(bool on);
    bool ScreenSaverInhibited() const { return screenSaverInhibited_; }

private:
    friend class WindowNative;
    struct Native;

    Window();
    void RefreshSizes();

    std::unique_ptr<Native> native_;  // the window, its renderer and the pointer's holder
    std::string rendererName_;
    bool accelerated_ = false;
    bool vsync_ = false;
    bool ownsVideo_ = false;
    bool screenSaverInhibited_ = false;
    int refreshRate_ = 60;
    int aspectW_ = 9, aspectH_ = 16;
    int outputW_ = 0, outputH_ = 0;
    Display::Area viewport_;
    std::vector<Event> injected_;
};

}  // namespace Platform::Application
