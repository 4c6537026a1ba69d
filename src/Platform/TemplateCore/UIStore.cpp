/*
 * Builds a grid of product tiles for one store tab, styles it from StoreController's state and
 * turns taps into selecting, buying or refusing. A show builds the tiles if there are none, calls
 * Refresh and starts the fade and pop; a hide fades the content out. When the animation ends it
 * calls NotifyOpened or NotifyClosed, and the page manager turns the canvas off only on the
 * latter. A tap goes from a tile's button to OnProductClicked, which acts on StoreController and
 * then calls Refresh. Callbacks that run later hold handles and test them before use.
 */
#include "Platform/TemplateCore/UIStore.h"

#include <algorithm>
#include <cmath>

#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Journal.h"
#include "Platform/Engine/Log.h"
#include "Platform/Engine/Transform.h"
#include "Platform/TemplateCore/AudioController.h"
#include "Platform/TemplateCore/CurrenciesController.h"
#include "Platform/TemplateCore/CurrencyPanel.h"
#include "Platform/TemplateCore/Tween.h"
#include "Platform/TemplateCore/TweenExtensions.h"
#include "Platform/TemplateCore/UIController.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/CanvasGroup.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/RectTransform.h"
#include "Platform/UI/Text.h"
#include "Platform/UI/UiBuilder.h"

namespace Platform::TemplateCore {

using Engine::GameObject;
using Engine::Handle;
using Engine::Vector2;

namespace {

using UI::UiBuilder::Anchor;

// A tile's text: bold, centred, on one line.
UI::Text* TileText(const std::string& name, GameObject* parent, Vector2 anchor, Vector2 position, Vector2 size, float fontSize,
                   Engine::Color color) {
    UI::Text* t = UI::UiBuilder::Label(name, parent, Anchor::At(anchor.x, anchor.y), position, size, "", fontSize, color);
    t->wrap = false;
    return t;
}

UI::Image* TileImage(const std::string& name, GameObject* parent, Vector2 anchor, Vector2 position, Vector2 size,
                     const std::string& sprite) {
    return UI::UiBuilder::MakeImage(name, parent, Anchor::At(anchor.x, anchor.y), position, size, sprite, Engine::Color::White());
}

}  // namespace

Engine::Color UIStore::PreviewColor(std::size_t index) const {
    // With three colours, index 4 takes colour 1. The empty test also keeps the modulo from
    // dividing by zero.
    return previewColors.empty() ? Engine::Color::White() : previewColors[index % previewColors.size()];
}



void UIStore::Initialise() {
    if (UI::Button* close = closeButton.Get()) {
        // Drops the listener of an earlier Initialise, so one press doesn't call Close twice.
        close->onClick.Remove(closeListener_);
        Handle<UIStore> self(this);
        closeListener_ = close->onClick.Add([self] {
            if (self) self->Close();
        });
    }
    if (CurrencyPanel* coins = coinsPanel.Get()) coins->Initialise();
}

void UIStore::PlayShowAnimation() {
    hideTweens_.KillAll();
    showTweens_.KillAll();
    // A tab that had no products leaves the list empty, so the next show tries to build again.
    if (tiles_.empty()) BuildTiles();
    ShowMessage("");
    Refresh();
    if (CurrencyPanel* coins = coinsPanel.Get()) coins->Redraw();

    Handle<UIStore> self(this);
    auto opened = [self] {
        if (self) self->NotifyOpened();
    };
    if (UI::CanvasGroup* group = contentGroup.Get()) {
        group->alpha = 0.0f;
        // The fade takes 0.2 of the 0.25 seconds, so the content is opaque before the panel
        // settles.
        showTweens_.Add(TweenExtensions::DoFade(*group, 1.0f, SHOW_SECONDS * 0.8f));
    }
    if (UI::RectTransform* p = panel.Get()) {
        TweenExtensions::SetScale(p->transform(), 0.85f);
        // The opened report hangs on the panel's pop, the longer of the two tweens. Without a
        // panel, a delayed call of the same length reports instead, so the page opens with the
        // same timing.
        showTweens_.Add(TweenExtensions::DoScale(p->transform(), 1.0f, SHOW_SECONDS).SetEasing(Ease::Type::BackOut).OnComplete(opened));
    } else {
        showTweens_.Add(Tween::DelayedCall(SHOW_SECONDS, opened).SetOwner(*this));
    }
}

void UIStore::PlayHideAnimation() {
    // A fade in still running would pull the alpha up against the fade out.
    showTweens_.KillAll();
    if (hideTweens_.ActiveCount() > 0) return;  // already closing: keep the first timing
    Handle<UIStore> self(this);
    auto closed = [self] {
        if (self) self->NotifyClosed();
    };
    // One of the two branches must carry the closed report: without it the canvas would stay on
    // and the page would still count as displayed.
    if (UI::CanvasGroup* group = contentGroup.Get()) {
        hideTweens_.Add(TweenExtensions::DoFade(*group, 0.0f, HIDE_SECONDS).SetEasing(Ease::Type::QuadIn).OnComplete(closed));
    } else {
        hideTweens_.Add(Tween::DelayedCall(HIDE_SECONDS, closed).SetOwner(*this));
    }
}

// The displayed flag stays set until the fade out ends, so the flag alone would let a tap buy
// something on a closing page.
bool UIStore::IsTakingTaps() const { return IsPageDisplayed() && hideTweens_.ActiveCount() == 0; }

void UIStore::Close() {
    if (!IsTakingTaps()) return;
    AudioController::PlaySound(AudioController::Sounds().buttonSound);
    UIController::HidePage(this);
}

void UIStore::OnProductClicked(int productId) {
    if (!IsTakingTaps()) return;
    Tile* tile = FindTile(productId);
    const std::vector<StoreProduct>* products = StoreController::GetProducts(tab);
    const StoreProduct* product = nullptr;
    if (products) {
        // Runs through the whole list and keeps the last product with this id, or null when there
        // is none.
        for (const auto& p : *products) product = p.id == productId ? &p : product;
    }
    if (!tile || !product) return;

    const StoreProduct* selected = StoreController::GetSelectedProduct(tab);
    if (StoreController::IsUnlocked(tab, productId)) {
        AudioController::PlaySound(AudioController::Sounds().buttonSound);
        // Choosing the boat already in use changes nothing (and rebuilds nothing).
        if (!selected || selected->id != productId) StoreController::SelectProduct(tab, productId);
    } else if (StoreController::TryUnlock(tab, productId)) {
        AudioController::PlaySound(AudioController::Sounds().purchase);
        ShowMessage("");
        Engine::Journal::Record("store", {{"tab", ToString(tab)}, {"product", product->name}, {"result", "bought"},
                                          {"price", product->price}, {"balance", CurrenciesController::Get(CurrencyType::Coins)}});
        StoreController::SelectProduct(tab, productId);
    } else {
        const int balance = CurrenciesController::Get(CurrencyType::Coins);
        Engine::Journal::Record("store", {{"tab", ToString(tab)}, {"product", product->name}, {"result", "refused"},
                                          {"price", product->price}, {"balance", balance}});
        AudioController::PlaySound(AudioController::Sounds().refused);
        Shake(*tile);
        ShakeBalance();
        ShowMessage(RefusalMessage(product->price, balance));
    }
    // Restyles the whole grid, because choosing one product also takes the previous one out of
    // use.
    Refresh();
}

UIStore::TileState UIStore::StateOf(int productId) const {
    const StoreProduct* selected = StoreController::GetSelectedProduct(tab);
    // Tested before ownership, so the product in use shows as Selected and never as merely Owned.
    if (selected && selected->id == productId) return TileState::Selected;
    return StoreController::IsUnlocked(tab, productId) ? TileState::Owned : TileState::Locked;
}

bool UIStore::IsShaking(int productId) const {
    const Tile* tile = FindTile(productId);
    return tile && tile->shake.IsActive();
}

// The pointer refers into tiles_, so it holds only until a tile is added or removed. Null when the
// product has no tile.
UIStore::Tile* UIStore::FindTile(int productId) {
    for (auto& t : tiles_) {
        if (t.productId == productId) return &t;
    }
    return nullptr;
}

const UIStore::Tile* UIStore::FindTile(int productId) const {
    for (const auto& t : tiles_) {
        if (t.productId == productId) return &t;
    }
    return nullptr;
}

// Appends to tiles_ without clearing it, so it must be called only while the list is empty, as
// PlayShowAnimation does.
void UIStore::BuildTiles() {
    const std::vector<StoreProduct>* products = StoreController::GetProducts(tab);
    if (!products || products->empty()) {
        Engine::Log::Warning("[Store] Tab " + ToString(tab) + " has no products to show.");
        return;
    }
    GameObject* parent = productsGrid ? &productsGrid->gameObject() : &gameObject();
    Handle<UIStore> self(this);
    for (std::size_t i = 0; i < products->size(); ++i) {
        const StoreProduct& product = (*products)[i];
        const int column = static_cast<int>(i) % GRID_COLUMNS;
        const int row = static_cast<int>(i) / GRID_COLUMNS;
        // Positions are measured from the parent's top centre to the tile's centre, with the
        // columns spread evenly around the middle. With tiles of 280 by 330 and spacing 30, the
        // columns sit at x -310, 0 and 310 and the rows at y -165, -525 and so on; i = 4 is column
        // 1, row 1, at (0, -525).
        const Vector2 home{(static_cast<float>(column) - (GRID_COLUMNS - 1) * 0.5f) * (tileSize.x + tileSpacing),
                           -tileSize.y * 0.5f - static_cast<float>(row) * (tileSize.y + tileSpacing)};

        Tile tile;
        tile.productId = product.id;
        tile.index = i;
        tile.homePosition = home;
        UI::Image* background = UI::UiBuilder::MakeImage("StoreTile" + std::to_string(i), parent, Anchor::At(0.5f, 1.0f), home, tileSize,
                                                         "RoundedRect", tileColor, true);
        GameObject* go = &background->gameObject();
        auto* button = go->AddComponent<UI::Button>();
        button->targetGraphic = background;
        // Copied so that the button's callback doesn't refer into the catalogue's vector.
        const int id = product.id;
        button->onClick.Add([self, id] {
            if (self) self->OnProductClicked(id);
        });
        tile.object = go;
        tile.background = background;
        tile.preview = TileImage("Preview", go, {0.5f, 0.5f}, {0, 44}, {tileSize.x * 0.8f, tileSize.x * 0.8f},
                                 previewSprite);
        tile.preview->color = PreviewColor(i);
        tile.nameText = TileText("Name", go, {0.5f, 0.0f}, {0, 92}, {tileSize.x - 20, 50}, 38, textColor);
        tile.nameText->text = product.name;
        tile.priceText = TileText("Price", go, {0.5f, 0.0f}, {16, 40}, {tileSize.x - 60, 50}, 38, textColor);
        tile.priceIcon = TileImage("PriceIcon", go, {0.5f, 0.0f}, {-70, 40}, {44, 44}, "Coin");
        tiles_.push_back(std::move(tile));
    }
}

// Derives each tile's look afresh from the store's state, so it can be called at any time and
// keeps no record of the earlier state.
void UIStore::Refresh() {
    const StoreProduct* selected = StoreController::GetSelectedProduct(tab);
    const std::vector<StoreProduct>* products = StoreController::GetProducts(tab);
    for (Tile& tile : tiles_) {
        const TileState state = StateOf(tile.productId);
        int price = 0;
        if (products) {
            // Stays 0 if the catalogue no longer has the product; the number is shown only on a
            // locked tile.
            for (const auto& p : *products) price = p.id == tile.productId ? p.price : price;
        }
        if (UI::Image* bg = tile.background.Get()) {
            bg->color = state == TileState::Selected ? selectedColor : (state == TileState::Locked ? lockedColor : tileColor);
        }
        if (UI::Image* preview = tile.preview.Get()) {
            // A locked boat shows faded.
            preview->color = PreviewColor(tile.index);
            // The colour was set afresh just above, so the fade doesn't build up over calls and
            // goes away once the boat is bought.
            if (state == TileState::Locked) preview->color.a = 0.55f;
        }
        if (UI::Text* t = tile.priceText.Get()) {
            t->text = state == TileState::Selected ? "IN USE" : (state == TileState::Owned ? "OWNED" : std::to_string(price));
            // A refused tile keeps its warning colour until its shake ends.
            if (!tile.shake.IsActive()) t->color = state == TileState::Selected ? Engine::Color::White() : textColor;
            // A locked tile's price moves right to make room for the coin icon, which is shown
            // only in that state. This replaces the x given in BuildTiles.
            if (auto* r = t->GetComponent<UI::RectTransform>()) r->anchoredPosition.x = state == TileState::Locked ? 24.0f : 0.0f;
        }
        if (UI::Text* n = tile.nameText.Get()) n->color = state == TileState::Selected ? Engine::Color::White() : textColor;
        if (UI::Image* icon = tile.priceIcon.Get()) icon->gameObject().SetActive(state == TileState::Locked);
    }
    if (selected) {
        // Falls back to the first colour when the selected product is not in the list.
        std::size_t index = 0;
        if (products) {
            for (std::size_t i = 0; i < products->size(); ++i) index = (*products)[i].id == selected->id ? i : index;
        }
        if (UI::Image* preview = previewImage.Get()) {
            preview->sprite = previewSprite;
            preview->color = PreviewColor(index);
        }
        if (UI::Text* name = previewName.Get()) name->text = selected->name;
    }
}

std::string UIStore::RefusalMessage(int price, int balance) {
    // A price of 500 against a balance of 320 gives 180; a balance above the price gives 0, not a
    // negative number.
    const int missing = std::max(price - balance, 0);
    return "Not enough coins: " + std::to_string(missing) + " more needed";
}

std::string UIStore::Message() const {
    const UI::Text* t = messageText.Get();
    // The timer hides the label but leaves its text in place, so the active flag tells whether the
    // line still counts.
    return t && t->gameObject().ActiveSelf() ? t->text : std::string();
}

void UIStore::ShowMessage(const std::string& text) {
    // Otherwise the timer of an earlier refusal would hide the new line before its time.
    messageTimer_.Kill();
    UI::Text* t = messageText.Get();
    if (!t) return;
    t->text = text;
    t->color = refusedColor;
    t->gameObject().SetActive(!text.empty());
    // An empty text has only hidden the label, so there is nothing to pop or to time.
    if (text.empty()) return;
    TweenExtensions::SetScale(t->transform(), 0.0f);
    TweenExtensions::Pop(t->transform(), 0.0f, 0.2f);
    Handle<UI::Text> label(t);
    messageTimer_ = Tween::DelayedCall(MESSAGE_SECONDS, [label] {
                        if (UI::Text* l = label.Get()) l->gameObject().SetActive(false);
                    }).SetOwner(*this);
}

void UIStore::ShakeBalance() {
    CurrencyPanel* coins = coinsPanel.Get();
    auto* rect = coins ? coins->GetComponent<UI::RectTransform>() : nullptr;
    if (!rect) return;
    balanceShake_.Kill();
    // Home is read at the first shake only, and later shakes swing around that same position.
    if (!balanceHomeKnown_) balanceHome_ = rect->anchoredPosition;  // a shake cut short is not home
    balanceHomeKnown_ = true;
    Handle<UI::RectTransform> r(rect);
    const Vector2 home = balanceHome_;
    balanceShake_ = Tween::DoFloat(0.0f, 1.0f, SHAKE_SECONDS, [r, home](float t) {
                        // The sine makes three full swings as t goes from 0 to 1, while the last
                        // factor shrinks them to nothing. At t = 0.25 the sine is -1 and the
                        // offset is 26 * 0.75 = 19.5 to the left; at t = 1 it is zero.
                        if (r) r->anchoredPosition = {home.x + std::sin(t * 3.14159265f * 6.0f) * SHAKE_PIXELS * (1.0f - t), home.y};
                    })
                        .SetOwner(*rect)
                        .OnComplete([r, home] {
                            if (r) r->anchoredPosition = home;
                        });
}

void UIStore::Shake(Tile& tile) {
    GameObject* go = tile.object.Get();
    if (!go) return;
    auto* rect = go->GetComponent<UI::RectTransform>();
    tile.shake.Kill();
    // A killed shake leaves the tile wherever its last swing put it, so it goes home before the
    // new one starts.
    rect->anchoredPosition = tile.homePosition;
    Handle<UI::RectTransform> r(rect);
    // The callbacks capture handles and copies, not the Tile, so they don't depend on where the
    // tile sits in the vector.
    Handle<UI::Text> price = tile.priceText;
    const Vector2 home = tile.homePosition;
    const Engine::Color refused = refusedColor, normal = textColor;
    if (UI::Text* t = price.Get()) t->color = refused;
    tile.shake = Tween::DoFloat(0.0f, 1.0f, SHAKE_SECONDS, [r, home](float t) {
                     if (!r) return;
                     // Three swings that die away, back home at the end.
                     const float offset = std::sin(t * 3.14159265f * 6.0f) * SHAKE_PIXELS * (1.0f - t);
                     r->anchoredPosition = {home.x + offset, home.y};
                 })
                     .SetOwner(*rect)
                     .OnComplete([price, normal] {
                         // Refresh leaves the price colour alone while the shake runs, so the
                         // normal colour has to be put back here.
                         if (UI::Text* t = price.Get()) t->color = normal;
                     });
}

}  // namespace Platform::TemplateCore
