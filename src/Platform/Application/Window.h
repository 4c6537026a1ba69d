// The game's window: an SDL window with a renderer (the GPU with vsync when there is one, the
// software renderer otherwise), the game's portrait viewport letterboxed inside it, and the
// operating system's events turned into what the game understands: one pointer (the left mouse
// button or the first finger) in viewport pixels, focus changes, and the close button.
//
// Supports: resizing, high-DPI outputs (the viewport is in output pixels), mouse and touch.
#pragma once

#include <SDL.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Application/Display.h"
#include "Platform/Engine/Math.h"

namespace Platform::Application {

class Window {
public:
    struct Options {
        std::string title = "CoveRun";
        int width = 540, height = 960;  // window points
        bool vsync = true;
        bool software = false;          // skip the GPU renderer
        int aspectWidth = 9, aspectHeight = 16;
    };

    struct Event {
        enum class Kind { Quit, FocusGained, FocusLost, Resized, PointerDown, PointerMove, PointerUp };
        Kind kind;
        Engine::Vector2 position;  // viewport pixels, top-left origin (pointer events)
    };

    // Opens the window; null with `error` filled when there is no display or no renderer.
    static std::unique_ptr<Window> Open(const Options& options, std::string& error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    SDL_Window* Handle() const { return window_; }
    SDL_Renderer* Renderer() const { return renderer_; }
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
    // Window points (mouse) and normalised window coordinates (touch) to viewport pixels.
    Engine::Vector2 WindowToViewport(float x, float y) const;
    Engine::Vector2 TouchToViewport(float nx, float ny) const;
    bool InViewport(Engine::Vector2 p) const;

    void SetTitle(const std::string& title);

private:
    Window() = default;
    void RefreshSizes();
    void PointerFrom(const SDL_Event& e, std::vector<Event>& out);

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::string rendererName_;
    bool accelerated_ = false;
    bool vsync_ = false;
    bool ownsVideo_ = false;
    int refreshRate_ = 60;
    int aspectW_ = 9, aspectH_ = 16;
    int outputW_ = 0, outputH_ = 0;
    Display::Area viewport_;
    // The one pointer: who holds it (mouse, or a finger id) while it is down.
    enum class Holder { None, Mouse, Finger };
    Holder holder_ = Holder::None;
    SDL_FingerID finger_ = 0;
    Engine::Vector2 lastPointer_;
};

}  // namespace Platform::Application
