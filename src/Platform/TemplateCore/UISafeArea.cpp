/*
 * Gives a rectangle a safe-area fitter if it has none and fits it at once. The fitter component is
 * itself the registration record, so a second call only fits again.
 */
#include "Platform/TemplateCore/UISafeArea.h"

#include "Platform/Engine/GameObject.h"
#include "Platform/UI/RectTransform.h"
#include "Platform/UI/SafeAreaFitter.h"

namespace Platform::TemplateCore {

void UISafeArea::Register(UI::RectTransform* rect) {
    if (!rect) return;
    if (!rect->GetComponent<UI::SafeAreaFitter>()) rect->gameObject().AddComponent<UI::SafeAreaFitter>();
    UI::SafeAreaFitter::Fit(*rect);
}

bool UISafeArea::IsRegistered(const UI::RectTransform& rect) { return rect.GetComponent<UI::SafeAreaFitter>() != nullptr; }

}  // namespace Platform::TemplateCore
