// The headless run's screenshots: the software renderer on an offscreen surface, with exactly
// the window's drawing code, so no display is needed. HeadlessDriver takes them by default.
#pragma once

#include <string>

namespace App {

class GameApp;

// Draws the app's world at its viewport size (the options' --size) into the PNG `file`.
bool TakeHeadlessScreenshot(GameApp& app, const std::string& file);

}  // namespace App
