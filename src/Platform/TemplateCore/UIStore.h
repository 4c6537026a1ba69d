// The skins store's own page: a grid of the products of one tab (the boats), each tile with
// its preview, name and price or state, a large preview of the product in use, the coin
// balance and a close button. A tap on a tile uses an owned product, buys a locked one when
// the balance allows (and then uses it), and refuses when it does not: the tile and the balance
// shake, a buzz sounds and a line says how many coins are missing. The balance never goes below
// zero.
//
// Tiles are made from the store's catalogue the first time the page shows (the catalogue is
// scene data the store receives after the pages are built) and restyled at every show and
// after every tap. Tile objects are named "StoreTile" + the product's position, so scripts can
// press them; the close button is whatever the scene data names it.
#pragma once

#include <string>
#include <vector>

#include "Platform/Engine/Math.h"
#include "Platform/Engine/Object.h"
#include "Platform/TemplateCore/StoreController.h"
#include "Platform/TemplateCore/TweenGroup.h"
#include "Platform/TemplateCore/TweenHandle.h"
#include "Platform/TemplateCore/UIPage.h"

namespace Platform::UI {
class Button;
class CanvasGroup;
class Image;
class RectTransform;
class Text;
}  // namespace Platform::UI

namespace Platform::TemplateCore {

class CurrencyPanel;

class UIStore : public UIPage {
public:
    static constexpr float SHOW_SECONDS = 0.25f;   // scaled time
    static constexpr float HIDE_SECONDS = 0.2f;
    static constexpr float SHAKE_SECONDS = 0.4f;
    static constexpr float SHAKE_PIXELS = 26.0f;   // reference pixels at the start of a shake
    static constexpr int GRID_COLUMNS = 3;
    static constexpr float MESSAGE_SECONDS = 2.0f;  // the refusal's line stays this long

    enum class TileState { Selected, Owned, Locked };

    // Scene data.
    StoreTab tab = StoreTab::Boats;
    Engine::Handle<UI::CanvasGroup> contentGroup;    // faded in and out
    Engine::Handle<UI::RectTransform> panel;         // pops in
    Engine::Handle<UI::RectTransform> productsGrid;  // tiles are placed inside it
    Engine::Handle<UI::Button> closeButton;
    Engine::Handle<CurrencyPanel> coinsPanel;
    Engine::Handle<UI::Image> previewImage;
    Engine::Handle<UI::Text> previewName;
    Engine::Handle<UI::Text> messageText;            // why a purchase was refused
    Engine::Vector2 tileSize{280, 330};  // reference pixels
    float tileSpacing = 30.0f;
    Engine::Color tileColor{1, 1, 1, 1};
    Engine::Color selectedColor{0.18f, 0.76f, 0.49f, 1};
    Engine::Color lockedColor{0.80f, 0.85f, 0.90f, 1};
    Engine::Color textColor{0.17f, 0.23f, 0.33f, 1};
    Engine::Color refusedColor{1.0f, 0.31f, 0.31f, 1};

    // Previews: one sprite tinted with the colour of the product's position in its tab (the
    // colours repeat when there are more products than colours).
    std::string previewSprite = "Boat";
    std::vector<Engine::Color> previewColors;
    Engine::Color PreviewColor(std::size_t index) const;

    void Initialise() override;
    void PlayShowAnimation() override;
    void PlayHideAnimation() override;

    // What a tap on the tile of `productId` does (the tiles' buttons call it).
    void OnProductClicked(int productId);
    // Closes the page (the close button calls it).
    void Close();

    int TileCount() const { return static_cast<int>(tiles_.size()); }
    TileState StateOf(int productId) const;
    // Shakes running now (a refused purchase).
    bool IsShaking(int productId) const;
    // The refusal's line while it shows, else "".
    std::string Message() const;
    // What the line says when `price` is asked of a balance of `balance`.
    static std::string RefusalMessage(int price, int balance);

    std::string TypeName() const override { return "Platform::TemplateCore::UIStore"; }

private:
    struct Tile {
        int productId = 0;
        std::size_t index = 0;  // position in the tab
        Engine::Handle<Engine::GameObject> object;
        Engine::Handle<UI::Image> background;
        Engine::Handle<UI::Image> preview;
        Engine::Handle<UI::Text> nameText;
        Engine::Handle<UI::Text> priceText;
        Engine::Handle<UI::Image> priceIcon;
        Engine::Vector2 homePosition;
        TweenHandle shake;
    };

    // Displayed and not closing.
    bool IsTakingTaps() const;
    void BuildTiles();
    void Refresh();
    void Shake(Tile& tile);
    void ShakeBalance();
    void ShowMessage(const std::string& text);
    Tile* FindTile(int productId);
    const Tile* FindTile(int productId) const;

    std::vector<Tile> tiles_;
    TweenGroup showTweens_;
    TweenGroup hideTweens_;
    TweenHandle balanceShake_;
    Engine::Vector2 balanceHome_;
    bool balanceHomeKnown_ = false;
    TweenHandle messageTimer_;
    int closeListener_ = 0;
};

}  // namespace Platform::TemplateCore
