// The part of the viewport that no notch, rounded corner or system bar covers, as insets from
// each edge in screen pixels. The app sets it from the display (none on a desktop window);
// SafeAreaFitter fits a page's content rect to it.
#pragma once

#include "Platform/UI/Rect.h"

namespace Platform::UI {

class SafeArea {
public:
    struct Insets {
        float left = 0, top = 0, right = 0, bottom = 0;  // screen pixels
        constexpr bool operator==(const Insets&) const = default;
    };

    // Negative or non-finite insets count as 0.
    static void SetInsets(Insets insets);
    // The safe area as a screen rect of the current viewport (turned into insets, so it follows
    // later resizes). A rect outside the viewport is cut to it.
    static void SetScreenRect(const Rect& r);
    static Insets GetInsets();
    static void Reset();

    // The current safe screen rect; never larger than the viewport nor of negative size.
    static Rect ScreenRect();
};

}  // namespace Platform::UI
