// The page manager: finds the pages under it, shows and hides them by type and tells listeners
// when a page has opened or closed.
//
// Show: PlayShowAnimation, then canvas on, displayed, input on (a displayed page is left alone).
// Hide: the page's single pending on-closed callback is replaced; input off, then
//       PlayHideAnimation; a page that is not displayed runs the callback at once.
// Closed (reported by the page): canvas off, not displayed, then the pending callback runs.
#pragma once

#include <functional>
#include <typeindex>
#include <vector>

#include "Platform/Engine/Component.h"
#include "Platform/Engine/Event.h"
#include "Platform/TemplateCore/UIPage.h"

namespace Platform::TemplateCore {

class UIController : public Engine::Component {
public:
    static UIController* Instance();

    // Collects every page among this object's children (active or not) and hides their canvases.
    void Init();
    // Initialise() of every page, in tree order.
    void InitPages();

    template <class T>
    static T* GetPage() {
        UIController* c = Instance();
        if (!c) return nullptr;
        for (auto& h : c->pages_) {
            if (auto* p = dynamic_cast<T*>(h.Get())) return p;
        }
        return nullptr;
    }
    template <class T>
    static void ShowPage() {
        ShowPage(GetPage<T>());
    }
    template <class T>
    static void HidePage(std::function<void()> onClosed = {}) {
        HidePage(GetPage<T>(), std::move(onClosed));
    }
    static void ShowPage(UIPage* page);
    static void HidePage(UIPage* page, std::function<void()> onClosed = {});

    static void OnPageOpened(UIPage* page);
    static void OnPageClosed(UIPage* page);

    const std::vector<Engine::Handle<UIPage>>& Pages() const { return pages_; }

    // (page, page type)
    Engine::Event<UIPage*, std::type_index> pageOpened;
    Engine::Event<UIPage*, std::type_index> pageClosed;

    void Awake() override;
    void OnDestroy() override;

private:
    std::vector<Engine::Handle<UIPage>> pages_;
};

}  // namespace Platform::TemplateCore
