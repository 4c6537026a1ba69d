// A pointer flag on a touch surface: down sets it, up clears it. Nothing reads it; it only
// reports touches in the log.
#pragma once

#include "Platform/Engine/Component.h"
#include "Platform/UI/IPointerDownHandler.h"
#include "Platform/UI/IPointerUpHandler.h"

namespace Kestrel::CoveRun {

class UITouchHandler : public Platform::Engine::Component,
                       public Platform::UI::IPointerDownHandler,
                       public Platform::UI::IPointerUpHandler {
public:
    bool isMouseDown = false;

    void OnPointerDown(const Platform::UI::PointerEventData& eventData) override;
    void OnPointerUp(const Platform::UI::PointerEventData& eventData) override;

    std::string TypeName() const override { return "Kestrel::CoveRun::UITouchHandler"; }
};

}  // namespace Kestrel::CoveRun
