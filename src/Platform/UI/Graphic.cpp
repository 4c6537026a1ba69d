/*
 * Multiplies a graphic's own colour by its state tint on demand, leaving the stored colour
 * untouched, so a white tint restores it.
 */
#include "Platform/UI/Graphic.h"

#include "Platform/Engine/GameObject.h"
#include "Platform/UI/RectTransform.h"

namespace Platform::UI {

Engine::Color Graphic::DrawColor() const {
    return {color.r * stateTint_.r, color.g * stateTint_.g, color.b * stateTint_.b, color.a * stateTint_.a};
}

RectTransform* Graphic::GetRectTransform() const { return GetComponent<RectTransform>(); }

}  // namespace Platform::UI
