// The windowing library's side of a Window, for the platform layer's own use only (the render
// system draws with the window's renderer). The game, its drivers and the editor never include
// this header: they see the sealed Window.h.
#pragma once

#include <SDL.h>

#include "Platform/Application/Window.h"

namespace Platform::Application {

class WindowNative {
public:
    static SDL_Window* Handle(const Window& window);
    static SDL_Renderer* Renderer(const Window& window);
    // The window's key for a key code of the windowing library (Unknown for keys it has no name
    // for).
    static Window::Key KeyFrom(SDL_Keycode code);
};

}  // namespace Platform::Application
