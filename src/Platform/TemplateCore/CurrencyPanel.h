// A panel that shows one currency's amount with its icon and follows every change of it: the
// coin balance on the heads-up display and on the level complete page. The references are set
// by the scene data; Initialise binds the panel to the currencies store.
#pragma once

#include <string>

#include "Platform/Engine/Component.h"
#include "Platform/Engine/Object.h"
#include "Platform/TemplateCore/CurrencyType.h"
#include "Platform/TemplateCore/TweenHandle.h"

namespace Platform::UI {
class Image;
class RectTransform;
class Text;
}  // namespace Platform::UI

namespace Platform::TemplateCore {

class CurrenciesController;

class CurrencyPanel : public Engine::Component {
public:
    static constexpr float CHANGE_PUNCH_SCALE = 1.12f;     // the panel's scale at the top of a change
    static constexpr float CHANGE_PUNCH_SECONDS = 0.12f;   // each way, scaled time

    // Scene data.
    CurrencyType currency = CurrencyType::Coins;
    Engine::Handle<UI::Text> amountText;
    Engine::Handle<UI::Image> iconImage;
    std::string iconSprite = "Coin";

    // Binds to the currencies store (which must be initialised), shows icon and amount and
    // follows later changes. Calling it again rebinds.
    void Initialise();
    bool IsBound() const;
    // Writes the current amount into the label.
    void Redraw();
    int DisplayedAmount() const { return displayedAmount_; }
    UI::RectTransform* Rect() const;

    void OnDestroy() override;

    std::string TypeName() const override { return "Platform::TemplateCore::CurrencyPanel"; }

private:
    void Unbind();
    void OnCurrencyChanged(CurrencyType type, int delta);

    Engine::Handle<CurrenciesController> boundTo_;
    int listenerId_ = 0;
    int displayedAmount_ = 0;
    TweenHandle punch_;
};

}  // namespace Platform::TemplateCore
