// The headless input script: JSON lines, each an input at a time in game seconds.
#pragma once

#include <string>
#include <vector>

#include "Platform/Engine/Math.h"

namespace App {

struct ScriptEvent {
    enum class Kind { Tap, Down, Move, Up, Drag, Click, Focus, Screenshot, Quit };
    Kind kind = Kind::Tap;
    double t = 0;                                  // game seconds since start
    std::vector<Platform::Engine::Vector2> points; // one point, or the drag's polyline
    bool world = false;                            // points are sea-plane [x, z]
    double duration = 0;                           // drag seconds
    std::string text;                              // click name or screenshot file
    bool flag = false;                             // focus value
    int line = 0;                                  // line in the script file
};

struct Script {
    std::vector<ScriptEvent> events;  // ordered by time, then by line
    std::vector<std::string> errors;  // one per line that could not be used
};

Script ParseScript(const std::string& text);
// Reads and parses a file; a file that cannot be read gives one error.
Script LoadScript(const std::string& path);

}  // namespace App
