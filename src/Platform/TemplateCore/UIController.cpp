/*
 * Keeps the list of pages found under one object and moves each between hidden and displayed.
 * ShowPage and HidePage start a page's animation, and the page reports back through OnPageOpened
 * or OnPageClosed. Init has to run before InitPages, which walks the list that Init fills.
 * HidePage leaves the canvas on and the displayed flag set until the page reports that it has
 * closed, so a ShowPage during the hide animation does nothing.
 */
#include "Platform/TemplateCore/UIController.h"

#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Journal.h"
#include "Platform/Engine/Log.h"
#include "Platform/Engine/SingleInstance.h"

namespace Platform::TemplateCore {

namespace {

std::string ShortTypeName(const UIPage& page) {
    std::string full = page.TypeName();
    // "Platform::TemplateCore::UIStore" becomes "UIStore"; a name without "::" is returned whole.
    const auto pos = full.rfind("::");
    return pos == std::string::npos ? full : full.substr(pos + 2);
}
}  // namespace

UIController* UIController::Instance() { return Engine::SingleInstance<UIController>::Get(); }

void UIController::Awake() { Engine::SingleInstance<UIController>::Take(this); }

void UIController::OnDestroy() {
    Engine::SingleInstance<UIController>::Release(this);
}

void UIController::Init() {
    Engine::SingleInstance<UIController>::Take(this);
    pages_.clear();
    for (UIPage* p : gameObject().GetComponentsInChildren<UIPage>(true)) {
        pages_.emplace_back(p);
        p->isPageDisplayed_ = false;
        p->SetCanvasEnabled(false);
        p->SetInputEnabled(false);
    }
}

void UIController::InitPages() {
    for (auto& h : pages_) {
        if (h) h->Initialise();
    }
}

void UIController::ShowPage(UIPage* page) {
    if (!page) {
        Engine::Log::Error("[UI Controller] The page to show doesn't exist");
        return;
    }
    if (page->isPageDisplayed_) return;
    page->PlayShowAnimation();
    page->SetCanvasEnabled(true);
    page->isPageDisplayed_ = true;
    page->SetInputEnabled(true);
    Engine::Journal::Record("page_shown", {{"page", ShortTypeName(*page)}});
}

void UIController::HidePage(UIPage* page, std::function<void()> onClosed) {
    if (!page) {
        Engine::Log::Error("[UI Controller] The page to hide doesn't exist");
        return;
    }
    if (!page->isPageDisplayed_) {
        if (onClosed) onClosed();
        return;
    }
    page->pendingClosedCallback_ = std::move(onClosed);
    page->SetInputEnabled(false);
    page->PlayHideAnimation();
}

void UIController::OnPageOpened(UIPage* page) {
    if (!page) return;
    if (UIController* c = Instance()) c->pageOpened.Invoke(page, std::type_index(typeid(*page)));
}

void UIController::OnPageClosed(UIPage* page) {
    if (!page) return;
    page->SetCanvasEnabled(false);
    // Read before the flag is cleared, so a repeated close report adds no second journal entry.
    const bool wasDisplayed = page->isPageDisplayed_;
    page->isPageDisplayed_ = false;
    if (wasDisplayed) Engine::Journal::Record("page_hidden", {{"page", ShortTypeName(*page)}});
    // Moved out before it is called, so the callback can hide a page again and store a new pending
    // callback that this call won't erase.
    auto callback = std::move(page->pendingClosedCallback_);
    page->pendingClosedCallback_ = nullptr;
    if (callback) callback();
    if (UIController* c = Instance()) c->pageClosed.Invoke(page, std::type_index(typeid(*page)));
}

}  // namespace Platform::TemplateCore
