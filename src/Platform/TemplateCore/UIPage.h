// A screen of the game: a canvas, an input switch and a displayed flag, shown and hidden by
// the page manager. Subclasses animate in PlayShowAnimation/PlayHideAnimation and call
// NotifyOpened/NotifyClosed when the animation reaches that point.
#pragma once

#include <functional>

#include "Platform/Engine/Component.h"

namespace Platform::UI {
class Canvas;
class GraphicRaycaster;
}  // namespace Platform::UI

namespace Platform::TemplateCore {

class UIController;

class UIPage : public Engine::Component {
public:
    // Called once by the page manager when the scene starts.
    virtual void Initialise() {}
    virtual void PlayShowAnimation() = 0;
    virtual void PlayHideAnimation() = 0;
    virtual void Unload() {}

    bool IsPageDisplayed() const { return isPageDisplayed_; }
    UI::Canvas* Canvas() const;
    UI::GraphicRaycaster* Raycaster() const;

    void Awake() override;

protected:
    // Report from the page's own animation.
    void NotifyOpened();
    void NotifyClosed();

private:
    friend class UIController;
    void SetCanvasEnabled(bool enabled);
    void SetInputEnabled(bool enabled);

    Engine::Handle<UI::Canvas> canvasRef_;
    Engine::Handle<UI::GraphicRaycaster> raycasterRef_;
    bool isPageDisplayed_ = false;
    std::function<void()> pendingClosedCallback_;
};

}  // namespace Platform::TemplateCore
