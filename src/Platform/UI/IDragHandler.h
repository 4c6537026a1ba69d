// Implemented by a component that wants to know when every frame the held pointer moves while dragging.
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
