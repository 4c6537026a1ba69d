/*
 * Builds the alert's whole object tree in code and hands the alert component the loaders, texts,
 * scroll view and sections it works with. Small helpers make buttons, text lines and downloaded
 * pictures; two section builders fill the lower half of the panel, and Build puts them together
 * under one root. Button callbacks reach their component through a Handle tested at the press, so
 * a press that outlives the component does nothing. Build returns with the canvas disabled and
 * both sections inactive, so the alert shows nothing until they are switched on.
 */
#include "App/OnFireCanvasBuilder.h"

#include <functional>
#include <string>

#include "Platform/UI/UiBuilder.h"
#include "Brio/Scripts/OnFireAlert.h"
#include "Brio/Scripts/OnFireButton.h"
#include "Brio/Scripts/OnFireImageLoader.h"
#include "Brio/Scripts/OnFireOtherGame.h"
#include "Platform/Engine/ObjectTemplates.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/CanvasGroup.h"
#include "Platform/UI/ContentSizeFitter.h"
#include "Platform/UI/GraphicRaycaster.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/RectMask.h"
#include "Platform/UI/RectTransform.h"
#include "Platform/UI/ScrollRect.h"
#include "Platform/UI/Text.h"
#include "Platform/UI/TextAnchor.h"
#include "Platform/UI/VerticalLayoutGroup.h"

namespace App {

namespace UiBuilder = Platform::UI::UiBuilder;

using Platform::Engine::Color;
using Platform::Engine::GameObject;
using Platform::Engine::Vector2;
using UiBuilder::Anchor;
namespace UI = Platform::UI;

namespace {

constexpr int kSortingOrder = 940;  // over the pages and the banner, under the ad break

const Color kPanel{0.17f, 0.15f, 0.38f, 1.0f};
const Color kPanelDeep{0.11f, 0.1f, 0.27f, 1.0f};
const Color kFire{1.0f, 0.47f, 0.13f, 1.0f};
const Color kGold{1.0f, 0.78f, 0.2f, 1.0f};
const Color kGreen{0.2f, 0.74f, 0.36f, 1.0f};
// Shared by the game tiles and the task rows, so a change here shows in both sections.
const Color kTile{0.96f, 0.95f, 1.0f, 1.0f};
const Color kInk{0.12f, 0.11f, 0.25f, 1.0f};
const Color kMuted{0.38f, 0.37f, 0.52f, 1.0f};

// A debounced button: a raised face (a raycast target) with an icon and an optional caption.
OnFireButton* FireButton(const std::string& name, GameObject* parent, Anchor anchor, Vector2 position, Vector2 size,
                         const std::string& sprite, Color color, const std::string& icon, const std::string& caption,
                         std::function<void()> onClick) {
    // The closing `true` makes the face take presses; the icon and the caption are its children,
    // so they move with it.
    UI::Image* face = UiBuilder::MakeImage(name, parent, anchor, position, size, sprite, color, true);
    GameObject* go = &face->gameObject();
    OnFireButton* button = go->AddComponent<OnFireButton>();
    button->onClick().Add(std::move(onClick));
    // Measured from the shorter side, a little larger when the icon stands alone: the 120 by 120
    // close button gets an icon of 66, a 560 by 120 button with a caption one of 60.
    const float side = std::min(size.x, size.y) * (caption.empty() ? 0.55f : 0.5f);
    if (caption.empty()) {
        UiBuilder::MakeImage(name + "Icon", go, Anchor::Center(), {0, 4}, {side, side}, icon, Color::White());
        return button;
    }
    float textLeft = 0;
    if (!icon.empty()) {
        // Counted from the face's centre: half the width to the left, then half the icon and 0.3
        // of the height back in. At 560 by 120 that is -280 + 30 + 36 = -214, so the inset follows
        // the height and looks alike on long and short buttons.
        const float iconX = -size.x * 0.5f + side * 0.5f + size.y * 0.3f;
        UiBuilder::MakeImage(name + "Icon", go, Anchor::Center(), {iconX, 5}, {side, side}, icon, Color::White());
        textLeft = side * 0.6f;
    }
    // Moving the caption right by `textLeft` and narrowing it by twice as much gives up the room
    // on the icon's side only; a further fifth of the height is taken off as padding. At 560 by
    // 120 with an icon, the shift is 36 and the width shrinks by 72 + 24 = 96. Without an icon the
    // caption stays centred.
    UI::Text* label = UiBuilder::Label(name + "Caption", go, Anchor::Fill(), {textLeft, 5}, {-textLeft * 2 - size.y * 0.2f, 0}, caption,
                                       size.y * 0.38f, Color::White());
    // A caption too long for its button stays on one line instead of breaking into a second.
    label->wrap = false;
    return button;
}

// Centred and bold unless the caller says otherwise. Several callers pass an empty text and keep
// the returned pointer, because the words are known only at run time.
UI::Text* Line(const std::string& name, GameObject* parent, Anchor anchor, Vector2 position, Vector2 size, const std::string& text,
               float fontSize, Color color, UI::TextAnchor alignment = UI::TextAnchor::MiddleCenter, bool bold = true) {
    UI::Text* t = UiBuilder::Label(name, parent, anchor, position, size, text, fontSize, color);
    t->alignment = alignment;
    t->bold = bold;
    return t;
}

// An image whose picture is downloaded; the loader spins the object while it waits.
OnFireImageLoader* Icon(const std::string& name, GameObject* parent, Anchor anchor, Vector2 position, float side) {
    // Starts with the loader's placeholder sprite, so there is a picture to show before the
    // download ends.
    UI::Image* image = UiBuilder::MakeImage(name, parent, anchor, position, {side, side}, OnFireImageLoader::PLACEHOLDER_SPRITE, Color::White());
    // A downloaded picture that is not square is fitted into the square instead of stretched.
    image->preserveAspect = true;
    return image->gameObject().AddComponent<OnFireImageLoader>();
}

// Registered as the factory behind TILE_TEMPLATE, so it takes no arguments and knows no particular
// game: the title and description stay empty and the icon has only its placeholder until the
// tile's component is given its data.
GameObject* BuildTile() {
    GameObject* tile = GameObject::Create("OnFireOtherGame");
    UiBuilder::Rect(tile, Anchor::At(0, 1), {0, 0}, {860, 180});
    UI::Image* back = tile->AddComponent<UI::Image>();
    back->sprite = "RoundedRect";
    back->color = kTile;
    back->raycastTarget = true;  // a drag on a tile scrolls the list
    auto* game = tile->AddComponent<OnFireOtherGame>();
    game->iconImageLoader = Icon("OnFireOtherGameIcon", tile, Anchor::At(0, 0.5f), {100, 0}, 136);
    // Anchored across the tile's width, so the -460 is an amount taken off it: on a tile 860 wide
    // the text gets 400, between the icon on the left and the button on the right. A wider button
    // or icon needs a larger cut here.
    game->titleText = Line("OnFireOtherGameTitle", tile, {{0, 0.5f}, {1, 0.5f}}, {-40, 30}, {-460, 64}, "", 46, kInk, UI::TextAnchor::MiddleLeft);
    game->titleText->wrap = false;
    game->descriptionText = Line("OnFireOtherGameDescription", tile, {{0, 0.5f}, {1, 0.5f}}, {-40, -32}, {-460, 80}, "", 30, kMuted,
                                 UI::TextAnchor::UpperLeft, false);
    OnFireButton* play = FireButton("OnFireOtherGameButton", tile, Anchor::At(1, 0.5f), {-110, 0}, {170, 100}, "Pill", kGreen, "", "PLAY", {});
    // Added once the tile's component exists, and bound to this one tile, so each tile opens its
    // own game.
    play->onClick().Add([handle = Platform::Engine::Handle<OnFireOtherGame>(game)] {
        if (OnFireOtherGame* g = handle.Get()) g->OpenGame();
    });
    return tile;
}

// The viewport is a fixed window with a mask, and the list inside it is the part that moves. Tiles
// belong under the list; placed straight under the viewport they would neither be laid out nor
// scroll.
void BuildGamesSection(GameObject* section, Brio::OnFireAlert* alert) {
    Line("OnFireGamesCaption", section, Anchor::At(0.5f, 1), {0, -30}, {860, 60}, "MORE GAMES YOU MAY LIKE", 40, kGold);
    GameObject* viewport = UiBuilder::Element("OnFireGamesScroll", section, Anchor::At(0.5f, 1), {0, -70}, {880, 470}, {0.5f, 1});
    UI::Image* catcher = viewport->AddComponent<UI::Image>();
    catcher->sprite = "RoundedRect";
    catcher->color = Color{0, 0, 0, 0.18f};
    // Catches drags that start in the gaps between tiles or below the last one, where no tile is
    // there to take them.
    catcher->raycastTarget = true;
    viewport->AddComponent<UI::RectMask>();
    // Stretched to the viewport's width and hung from its top edge with the pivot at the top, so
    // the list grows downwards as tiles are added and the first one stays in place.
    GameObject* list = UiBuilder::Element("OnFireGamesList", viewport, {{0, 1}, {1, 1}}, {0, 0}, {0, 0}, {0.5f, 1});
    auto* layout = list->AddComponent<UI::VerticalLayoutGroup>();
    layout->padding = {10, 10, 10, 10};
    layout->spacing = 16;
    layout->childForceExpandWidth = true;
    // Takes the list's height from the layout group. With tiles 180 high, two need 20 + 360 + 16 =
    // 396 and fit the 470 of the viewport, while three need 592 and have to scroll. Without the
    // fitter the list would keep its height of zero.
    list->AddComponent<UI::ContentSizeFitter>()->verticalFit = UI::ContentSizeFitter::FitMode::PreferredSize;
    auto* scroll = viewport->AddComponent<UI::ScrollRect>();
    scroll->content = list->GetComponent<UI::RectTransform>();
    alert->scrollRect = scroll;
    alert->otherHubloGamesList = list->GetComponent<UI::RectTransform>();
    // The scroll view ends 540 below the section's top (70 + 470), so changing its place or height
    // means moving this button too.
    FireButton("OnFireAllGamesButton", section, Anchor::At(0.5f, 1), {0, -615}, {560, 120}, "Pill", kFire, "Store", "ALL OUR GAMES",
               [a = Platform::Engine::Handle<Brio::OnFireAlert>(alert)] {
                   if (a) a->OpenAllGames();
               });
}

// The rows are fixed text: no pointer to them is kept and no progress is written to them. The
// button below is the section's only control.
void BuildTasksSection(GameObject* section, Brio::OnFireAlert* alert) {
    Line("OnFireTasksCaption", section, Anchor::At(0.5f, 1), {0, -30}, {860, 60}, "HUB TASKS PAY REWARDS", 40, kGold);
    const char* tasks[] = {"Play the game on fire for 5 minutes", "Reach level 10 in a new game", "Try a game you have never played"};
    // The count must match the `tasks` array. Objects are numbered from 1 in their names, while
    // the array counts from 0.
    for (int i = 0; i < 3; ++i) {
        // Rows land at -140, -270 and -400; at 112 high, a step of 130 leaves 18 between them. A
        // fourth would land at -530 and run into the button at -560.
        const float y = -140.0f - 130.0f * static_cast<float>(i);
        GameObject* row = UiBuilder::Panel("OnFireTask" + std::to_string(i + 1), section, Anchor::At(0.5f, 1), {0, y}, {860, 112}, kTile);
        UiBuilder::MakeImage("OnFireTaskIcon" + std::to_string(i + 1), row, Anchor::At(0, 0.5f), {66, 2}, {72, 72}, "Check", kGreen);
        Line("OnFireTaskText" + std::to_string(i + 1), row, {{0, 0}, {1, 1}}, {20, 0}, {-240, 0}, tasks[i], 34, kInk, UI::TextAnchor::MiddleLeft);
        UI::Image* coin = UiBuilder::MakeImage("OnFireTaskCoin" + std::to_string(i + 1), row, Anchor::At(1, 0.5f), {-60, 2}, {70, 70}, "Coin", Color::White());
        (void)coin;
    }
    FireButton("OnFireTasksButton", section, Anchor::At(0.5f, 1), {0, -560}, {560, 120}, "Pill", kFire, "Play", "OPEN THE HUB",
               [a = Platform::Engine::Handle<Brio::OnFireAlert>(alert)] {
                   if (a) a->OpenTapJoy();
               });
}

}  // namespace

GameObject* OnFireCanvasBuilder::Build() {
    // Comes before the early return, so the tile template is registered even when the alert is
    // already there.
    Platform::Engine::ObjectTemplates::Register(TILE_TEMPLATE, BuildTile);
    // Makes repeated calls harmless: the first alert is found by name, even while inactive, and
    // returned instead of a second one being built.
    if (GameObject* existing = GameObject::FindIncludingInactive(Brio::OnFireAlert::OBJECT_NAME)) return existing;

    GameObject* root = GameObject::Create(Brio::OnFireAlert::OBJECT_NAME);
    UI::Canvas* canvas = root->AddComponent<UI::Canvas>();
    canvas->sortingOrder = kSortingOrder;
    // Disabled from the start, so the half-built tree is not shown and the alert stays hidden
    // until its canvas is enabled.
    canvas->SetEnabled(false);
    root->AddComponent<UI::GraphicRaycaster>();
    root->AddComponent<UI::CanvasGroup>();
    UiBuilder::Rect(root, Anchor::Fill(), {0, 0}, {0, 0});
    auto* alert = root->AddComponent<Brio::OnFireAlert>();
    alert->otherHubloGameTemplate = TILE_TEMPLATE;
    // Made once and copied into the play and close callbacks; the section builders make their own
    // from the raw pointer.
    const Platform::Engine::Handle<Brio::OnFireAlert> handle(alert);

    // The dimmed game behind takes every press while the alert is up.
    UiBuilder::MakeImage("OnFireBackdrop", root, Anchor::Fill(), {0, 0}, {0, 0}, "Backdrop", Color{0.03f, 0.04f, 0.1f, 0.84f}, true);
    GameObject* panel = UiBuilder::Panel("OnFirePanel", root, Anchor::Center(), {0, 0}, {960, 1680}, kPanel);
    UiBuilder::Panel("OnFirePanelGlow", panel, Anchor::At(0.5f, 1), {0, -420}, {960, 760}, Color{1.0f, 0.55f, 0.2f, 0.16f}, "Glow");

    // Header: the badge, the promoted game's icon, title and description, the play button.
    GameObject* badge = UiBuilder::Panel("OnFireBadge", panel, Anchor::At(0.5f, 1), {0, -20}, {440, 96}, kFire, "Pill");
    UiBuilder::MakeImage("OnFireBadgeIcon", badge, Anchor::At(0, 0.5f), {60, 4}, {64, 64}, "Fire", Color::White());
    Line("OnFireBadgeText", badge, Anchor::Fill(), {30, 4}, {-80, 0}, "ON FIRE NOW", 44, Color::White());
    UiBuilder::MakeImage("OnFireIconRays", panel, Anchor::At(0.5f, 1), {0, -300}, {560, 560}, "Rays", Color{1.0f, 0.8f, 0.4f, 0.28f});
    // The frame is 300 and the picture over it 270, which leaves a white rim of 15 on each side.
    // Rays, frame and picture share one centre, so they have to be moved together.
    UiBuilder::MakeImage("OnFireIconFrame", panel, Anchor::At(0.5f, 1), {0, -300}, {300, 300}, "RoundedRect", Color::White());
    alert->iconImageLoader = Icon("OnFireGameIcon", panel, Anchor::At(0.5f, 1), {0, -300}, 270);
    alert->titleText = Line("OnFireGameTitle", panel, Anchor::At(0.5f, 1), {0, -510}, {880, 90}, "", 76, Color::White());
    // The title is kept to one line because the description has a fixed place just below and would
    // not move down for a second one.
    alert->titleText->wrap = false;
    alert->descriptionText = Line("OnFireGameDescription", panel, Anchor::At(0.5f, 1), {0, -600}, {820, 100}, "", 38, Color{0.86f, 0.85f, 1.0f, 1.0f},
                                  UI::TextAnchor::UpperCenter, false);
    FireButton("OnFirePlayButton", panel, Anchor::At(0.5f, 1), {0, -760}, {620, 150}, "Button", kGreen, "Play", "PLAY NOW", [handle] {
        if (handle) handle->OpenOnFireGame();
    });

    // The countdown to the end of this game's break from advertisements.
    GameObject* timer = UiBuilder::Panel("OnFireTimer", panel, Anchor::At(0.5f, 1), {0, -900}, {700, 92}, kPanelDeep, "Pill");
    Line("OnFireTimerCaption", timer, {{0, 0}, {0.52f, 1}}, {10, 2}, {0, 0}, "NO ADS FOR", 34, Color{0.8f, 0.79f, 0.95f, 1.0f});
    // The caption's and the value's anchors overlap slightly in the middle: on the 700 wide bar
    // one runs from 0 to 364, the other from 336 to 700. The zeros stand until the countdown
    // writes its first value.
    alert->timerValueText = Line("OnFireTimerValue", timer, {{0.48f, 0}, {1, 1}}, {-16, 2}, {0, 0}, "00h 00m 00s", 46, kGold);

    // The two alert types' sections share the lower half of the panel.
    GameObject* games = UiBuilder::Element("OnFireGamesSection", panel, {{0, 0}, {1, 0}}, {0, 20}, {0, 700}, {0.5f, 0});
    BuildGamesSection(games, alert);
    GameObject* tasks = UiBuilder::Element("OnFireTasksSection", panel, {{0, 0}, {1, 0}}, {0, 20}, {0, 700}, {0.5f, 0});
    BuildTasksSection(tasks, alert);
    games->SetActive(false);
    tasks->SetActive(false);
    alert->gamesSection = games;
    alert->tasksSection = tasks;

    // The empty caption takes FireButton's first branch: a lone, centred icon.
    FireButton("OnFireCloseButton", panel, Anchor::At(1, 1), {-40, -10}, {120, 120}, "CircleButton", Color{0.86f, 0.25f, 0.3f, 1.0f}, "Cross", "",
               [handle] {
                   if (handle) handle->Close();
               });
    return root;
}

}  // namespace App
