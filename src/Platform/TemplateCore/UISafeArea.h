// Registration of a page's content rectangle with the safe-area fitter: the rectangle is fitted
// to the display's safe area now and follows it from then on (rotations, resizes).
#pragma once

namespace Platform::UI {
class RectTransform;
}

namespace Platform::TemplateCore {

class UISafeArea {
public:
    // Null is ignored (a page built without a safe-area rectangle); registering twice is harmless.
    static void Register(UI::RectTransform* rect);
    static bool IsRegistered(const UI::RectTransform& rect);
};

}  // namespace Platform::TemplateCore
