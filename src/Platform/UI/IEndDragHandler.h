// Told when the pointer is released after a drag.
// Only active and enabled components are called.
#pragma once

#include "Platform/UI/PointerEventData.h"

namespace Platform::UI {

class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(const PointerEventData& eventData) = 0;
};

}  // namespace Platform::UI
