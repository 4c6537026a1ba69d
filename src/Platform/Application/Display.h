// The display the game shows on: its refresh rate (for frame pacing and for the game's own
// queries) and the fitting of the game's portrait picture into a window of any shape.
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

    // The largest area of `aspectWidth`:`aspectHeight` that fits in `outputWidth` x
    // `outputHeight`, centred: bars above and below or at the sides fill the rest. An output
    // with no size gives an empty area.
    static Area Letterbox(int outputWidth, int outputHeight, int aspectWidth, int aspectHeight);
};

}  // namespace Platform::Application
