/*
 * Expresses the safe screen rect as anchor fractions of the viewport, leaving RectTransform to
 * turn them back into pixels; without a RectTransform on the object, both hooks do nothing.
 */
#include "Platform/UI/SafeAreaFitter.h"

#include "Platform/Engine/GameObject.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/RectTransform.h"
#include "Platform/UI/SafeArea.h"

namespace Platform::UI {

void SafeAreaFitter::Fit(RectTransform& rect) {
    const Engine::Vector2 v = Canvas::ViewportSize();
    const Rect safe = SafeArea::ScreenRect();
    // Screen y runs down, anchors run up.
    rect.anchorMin = {safe.XMin() / v.x, 1.0f - safe.YMax() / v.y};
    // The top edge comes from the screen minimum: YMin 80 in a viewport 2000 high gives 0.96.
    rect.anchorMax = {safe.XMax() / v.x, 1.0f - safe.YMin() / v.y};
    rect.anchoredPosition = {0, 0};
    rect.sizeDelta = {0, 0};
}

void SafeAreaFitter::OnEnable() {
    if (RectTransform* rt = GetComponent<RectTransform>()) Fit(*rt);
}

void SafeAreaFitter::LateUpdate() {
    if (RectTransform* rt = GetComponent<RectTransform>()) Fit(*rt);
}

}  // namespace Platform::UI
