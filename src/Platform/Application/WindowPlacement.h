// Where the window opens and how big: the largest portrait window that fits the display's usable
// area with its frame, or the size and position the player left it at last time when that still
// lies on a display, or the size asked for on the command line. The last placement is kept in a
// small file of its own in the player's data directory.
#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include "Platform/Application/Window.h"

namespace Platform::Application {

class WindowPlacement {
public:
    using Placement = Window::Placement;

    // The window manager's frame around the client area, in screen points.
    struct Borders {
        int top = 0, left = 0, bottom = 0, right = 0;
        bool operator==(const Borders&) const = default;
    };
    // The frame assumed before the window manager has said what it draws: a title bar.
    static constexpr Borders ASSUMED_BORDERS{32, 0, 0, 0};
    // x and y of a placement that is centred on the first display.
    static constexpr int CENTRED = -1000000;
    // Smallest client area worth opening or restoring, screen points.
    static constexpr int MIN_SIDE = 64;

    struct Request {
        std::optional<Placement> remembered;  // last run's placement
        bool fit = true;                      // false: `width` x `height` centred, as asked for
        int width = 540, height = 960;
        int aspectWidth = 9, aspectHeight = 16;
    };

    // The client area to open: the remembered one when it fits a display, else the fitted one
    // (on the first display), else the asked-for size. x and y are CENTRED when the window is
    // centred.
    static Placement Choose(const Request& request, const std::vector<Placement>& usableDisplays, const Borders& borders);

    // The largest `aspectWidth`:`aspectHeight` client area whose frame fits in `usable`, centred
    // in it.
    static Placement Fit(const Placement& usable, const Borders& borders, int aspectWidth, int aspectHeight);
    // Whether the client area with its frame lies wholly inside one of the displays' usable
    // areas (a window restored half off a screen that is gone could not be moved back).
    static bool FitsOn(const Placement& placement, const Borders& borders, const std::vector<Placement>& usableDisplays);

    // The file's placement, or none when there is no file or it does not hold a sensible one
    // (logged).
    static std::optional<Placement> Load(const std::filesystem::path& file);
    // Replaces the file (atomically); false with a log line when it cannot be written.
    static bool Save(const std::filesystem::path& file, const Placement& placement);
};

}  // namespace Platform::Application
