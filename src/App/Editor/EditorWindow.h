// The level editor in a window (`coverun --editor`): opens the levels file, runs the editing
// scene, turns the window's mouse and keyboard into the scene's pointer and keys, and plays a
// level in place when the scene asks for a play-test, coming back to the editor afterwards.
#pragma once

#include <optional>
#include <string>

#include "App/CommandLine.h"
#include "Platform/Application/Window.h"

namespace App::Editor {

struct KeyPress;

class EditorWindow {
public:
    // Runs to the end; the process exit status (1 with a clear message when the levels file
    // cannot be opened or no window can be had).
    static int Run(const Options& options);

    // A key press of the window as the editor's key, or none for other events and for keys the
    // editor does not use.
    static std::optional<KeyPress> KeyFrom(const Platform::Application::Window::Event& event);
};

}  // namespace App::Editor
