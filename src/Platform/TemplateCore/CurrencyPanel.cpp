/*
 * Mirrors one balance of the currencies store in a label and reacts to the store's change event.
 * Initialise drops an earlier subscription, subscribes again and draws once; after that each
 * matching event redraws and may start a short scale punch. The subscription is ended on
 * destruction.
 */
#include "Platform/TemplateCore/CurrencyPanel.h"

#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Log.h"
#include "Platform/TemplateCore/CurrenciesController.h"
#include "Platform/TemplateCore/TweenExtensions.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/RectTransform.h"
#include "Platform/UI/Text.h"

namespace Platform::TemplateCore {

void CurrencyPanel::Initialise() {
    // Without this, a second Initialise would leave two listeners and handle each change twice.
    Unbind();
    if (UI::Image* icon = iconImage.Get(); icon && !iconSprite.empty()) icon->sprite = iconSprite;
    CurrenciesController* store = CurrenciesController::Instance();
    if (!store) {
        Engine::Log::Warning("[Currency Panel] No currencies store to follow; " + ToString(currency) + " shows 0.");
    } else {
        boundTo_ = store;
        // The listener holds a handle, not a bare this, so an event that reaches it after the
        // panel is gone does nothing.
        Engine::Handle<CurrencyPanel> self(this);
        listenerId_ = store->onCurrencyChanged.Add([self](CurrencyType type, int delta) {
            if (self) self->OnCurrencyChanged(type, delta);
        });
    }
    Redraw();
}

bool CurrencyPanel::IsBound() const { return static_cast<bool>(boundTo_); }

void CurrencyPanel::Redraw() {
    // Read from the store instead of adding the delta, so the label cannot drift from the balance.
    // Without a store this gives 0.
    displayedAmount_ = CurrenciesController::Get(currency);
    if (UI::Text* t = amountText.Get()) t->text = std::to_string(displayedAmount_);
}

UI::RectTransform* CurrencyPanel::Rect() const { return GetComponent<UI::RectTransform>(); }

void CurrencyPanel::OnCurrencyChanged(CurrencyType type, int delta) {
    if (type != currency) return;
    Redraw();
    // A small punch tells the player the balance moved; a hidden panel just takes the value.
    if (delta != 0 && gameObject().ActiveInHierarchy() && !punch_.IsActive()) {
        punch_ = TweenExtensions::DoPushScale(transform(), CHANGE_PUNCH_SCALE, CHANGE_PUNCH_SECONDS, CHANGE_PUNCH_SECONDS,
                                              Ease::Type::QuadOut, Ease::Type::QuadIn);
    }
}

// Works when never bound or when the store was destroyed first: the handle then yields null and
// only the fields are reset.
void CurrencyPanel::Unbind() {
    if (CurrenciesController* store = boundTo_.Get()) store->onCurrencyChanged.Remove(listenerId_);
    boundTo_.Reset();
    listenerId_ = 0;
}

void CurrencyPanel::OnDestroy() {
    Unbind();
    punch_.Kill();
}

}  // namespace Platform::TemplateCore
