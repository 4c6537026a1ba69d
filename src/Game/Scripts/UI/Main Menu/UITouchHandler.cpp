/*
 * Holds isMouseDown true from a pointer press until a release, logging only the press and ignoring
 * the event data.
 */
#include "Game/Scripts/UI/Main Menu/UITouchHandler.h"

#include "Platform/Engine/Log.h"

namespace Kestrel::CoveRun {

void UITouchHandler::OnPointerDown(const Platform::UI::PointerEventData&) {
    Platform::Engine::Log::Info("[UI Module] On screen touched.");
    isMouseDown = true;
}

void UITouchHandler::OnPointerUp(const Platform::UI::PointerEventData&) { isMouseDown = false; }

}  // namespace Kestrel::CoveRun
