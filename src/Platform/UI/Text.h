// A text label drawn in its rect. The font family (Quicksand, with a fallback) is the
// renderer's; the label says what to write, how big, how heavy and where in the rect.
#pragma once

#include <string>

#include "Platform/UI/Graphic.h"
#include "Platform/UI/TextAnchor.h"

namespace Platform::UI {

class Text : public Graphic {
public:
    Text();

    std::string text;             // UTF-8
    float fontSize = 48.0f;       // reference pixels (line height before the canvas scale)
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool bold = false;
    bool wrap = true;             // break lines at the rect's width; else one line that may overflow

    std::string TypeName() const override { return "Platform::UI::Text"; }
};

}  // namespace Platform::UI
