// The display the game shows on: its refresh rate, the frame rate and sleep timeout the game
// asks for (the window paces its frames and keeps the screen on by them), and the fitting of
// the game's portrait picture into a window of any shape.
#pragma once

namespace Platform::Application {

class Display {
public:
    // A rectangle of output pixels.
    struct Area {
        int x = 0, y = 0, width = 0, height = 0;
        bool operator==(const Area&) const = default;
    };

    // Frames per second of the display; 60 until the window reports its display's rate.
    static int RefreshRate();
    // Rates outside 1..1000 are ignored (some drivers report 0 when they do not know).
    static void SetRefreshRate(int hz);

    // The frame rate the window paces to; 0 (the default) follows the display's refresh rate.
    static int TargetFrameRate();
    // Negative rates read as 0; rates above 1000 are capped.
    static void SetTargetFrameRate(int fps);
    // The frames per second the window aims at: the target, or the refresh rate when none.
    static int PacedFrameRate();

    // How long the screen stays on without input, seconds, or one of these.
    static constexpr int NEVER_SLEEP = -1;     // the game keeps the screen on
    static constexpr int SYSTEM_SETTING = -2;  // the desktop's own screensaver rule (the default)
    static int SleepTimeout();
    static void SetSleepTimeout(int seconds);
    // Whether the screen is kept on `secondsSinceInput` after the player last touched anything.
    static bool KeepsScreenOn(int sleepTimeout, double secondsSinceInput);

    // The largest area of `aspectWidth`:`aspectHeight` that fits in `outputWidth` x
    // `outputHeight`, centred: bars above and below or at the sides fill the rest. An output
    // with no size gives an empty area.
    static Area Letterbox(int outputWidth, int outputHeight, int aspectWidth, int aspectHeight);
};

}  // namespace Platform::Application
