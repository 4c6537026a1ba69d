// Told when the held pointer has moved past the drag threshold since it went down.
// Only active and enabled components are called.
#pragma once

#include "Platform/UI/PointerEventData.h"

namespace Platform::UI {

class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(const PointerEventData& eventData) = 0;
};

}  // namespace Platform::UI
