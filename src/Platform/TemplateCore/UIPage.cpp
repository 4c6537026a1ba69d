/*
 * Switches a page's canvas and raycaster on and off, and passes the reports of its animation to
 * the page manager. Both lookups search the game object while the cached handle is empty, so the
 * switches also work before Awake has run. A page that lacks either component ignores the switch
 * for it.
 */
#include "Platform/TemplateCore/UIPage.h"

#include "Platform/Engine/GameObject.h"
#include "Platform/TemplateCore/UIController.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/GraphicRaycaster.h"

namespace Platform::TemplateCore {

void UIPage::Awake() {
    if (!canvasRef_) canvasRef_ = GetComponent<UI::Canvas>();
    if (!raycasterRef_) raycasterRef_ = GetComponent<UI::GraphicRaycaster>();
}

UI::Canvas* UIPage::Canvas() const {
    return canvasRef_ ? canvasRef_.Get() : gameObject().GetComponent<UI::Canvas>();
}

UI::GraphicRaycaster* UIPage::Raycaster() const {
    return raycasterRef_ ? raycasterRef_.Get() : gameObject().GetComponent<UI::GraphicRaycaster>();
}

void UIPage::SetCanvasEnabled(bool enabled) {
    if (UI::Canvas* c = Canvas()) c->SetEnabled(enabled);
}

void UIPage::SetInputEnabled(bool enabled) {
    if (UI::GraphicRaycaster* r = Raycaster()) r->SetEnabled(enabled);
}

void UIPage::NotifyOpened() { UIController::OnPageOpened(this); }

void UIPage::NotifyClosed() { UIController::OnPageClosed(this); }

}  // namespace Platform::TemplateCore
