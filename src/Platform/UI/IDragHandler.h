// Told on every frame the held pointer moves during a drag. Having one makes an element take
// drags that begin on it or on its children.
// Only active and enabled components are called.
#pragma once

#include "Platform/UI/PointerEventData.h"

namespace Platform::UI {

class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(const PointerEventData& eventData) = 0;
};

}  // namespace Platform::UI
