// The headless input script: JSON lines, each an input at a time in game seconds. A line is one
// object with "t" and exactly the members of one input; any other member is an error, so a typo
// cannot pass unnoticed.
#pragma once

#include <cstddef>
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

// A line that cannot be used (line 0: the file itself).
struct ScriptError {
    int line = 0;
    std::string reason;
    // "line 3: unknown key \"tpa\"", or the reason alone for the file.
    std::string Text() const;
};

struct Script {
    std::vector<ScriptEvent> events;  // ordered by time, then by line
    std::vector<ScriptError> errors;  // one per line that could not be used
};

// A script is read only up to this size (it is a hand-written list of inputs).
inline constexpr std::size_t MAX_SCRIPT_BYTES = 16u << 20;

Script ParseScript(const std::string& text);
// Reads and parses a file; a file that cannot be read gives one error.
Script LoadScript(const std::string& path);

}  // namespace App
