// Implemented by a component that wants to know when the pointer goes down on the element or one of its children (the innermost handler takes it).
// Only active and enabled components are called.
#pragma once

#include "Platform/UI/PointerEventData.h"

namespace Platform::UI {

class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(const PointerEventData& eventData) = 0;
};

}  // namespace Platform::UI
