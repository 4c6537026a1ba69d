#include "App/GameScene.h"

#include "App/GameTemplates.h"
#include "App/OnFireCanvasBuilder.h"
#include "Platform/UI/UiBuilder.h"
#include "Brio/Scripts/AdsBreak.h"
#include "Brio/Scripts/AdsManager.h"
#include "Brio/Scripts/AnalyticsManager.h"
#include "Brio/Scripts/ConfigurationManager.h"
#include "Brio/Scripts/HubloDataManager.h"
#include "Game/Scripts/Controllers/GameController.h"
#include "Game/Scripts/Controllers/LevelController.h"
#include "Game/Scripts/CameraShake.h"
#include "Game/Scripts/GameLayers.h"
#include "Game/Scripts/LevelFailure.h"
#include "Kestrel Core/Modules/Initialiser/Scripts/Initialiser.h"
#include "Kestrel Core/Modules/Initialiser/Scripts/LoadingScreenInitModule.h"
#include "Platform/Application/BuildSettings.h"
#include "Platform/Engine/ObjectTemplates.h"
#include "Platform/Engine/Transform.h"
#include "Platform/Engine/World.h"
#include "Platform/Physics/BoxCollider.h"
#include "Platform/Render/Camera.h"
#include "Platform/Render/Palette.h"
#include "Platform/Render/SpriteRenderer.h"
#include "Platform/TemplateCore/BackgroundAudio.h"
#include "Platform/TemplateCore/CurrenciesController.h"
#include "Platform/TemplateCore/CurrencyPanel.h"
#include "Platform/TemplateCore/FloatingCloud.h"
#include "Platform/TemplateCore/LoadingScreen.h"
#include "Platform/TemplateCore/PoolManager.h"
#include "Platform/TemplateCore/StoreController.h"
#include "Platform/TemplateCore/TweenCurve.h"
#include "Platform/TemplateCore/UIController.h"
#include "Platform/TemplateCore/UIStore.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/CanvasGroup.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/RectTransform.h"
#include "Platform/UI/Text.h"
#include "Game/Scripts/UI/Main Menu/UIDevPanel.h"
#include "Game/Scripts/UI/Main Menu/UILevelNumberText.h"
#include "Game/Scripts/UI/Main Menu/UISkipLevelButton.h"
#include "Game/Scripts/UI/Main Menu/UISoundButton.h"
#include "Game/Scripts/UI/Main Menu/UIStoreButton.h"
#include "Game/Scripts/UI/Main Menu/UITouchHandler.h"
#include "Game/Scripts/UI/Main Menu/UIUndoButton.h"
#include "Game/Scripts/UI/Main Menu/UIVibrationButton.h"
#include "Game/Scripts/UI/UIComplete.h"
#include "Game/Scripts/UI/UIGame.h"
#include "Game/Scripts/UI/UIGameOver.h"
#include "Game/Scripts/UI/UIMainMenu.h"
#include "Game/Scripts/UI/UIPersistent.h"
#include "Game/Scripts/UI/UITutorialHand.h"

namespace App {

namespace UiBuilder = Platform::UI::UiBuilder;

using namespace Platform;
using Engine::Color;
using Engine::GameObject;
using UiBuilder::Anchor;

namespace {

void RegisterManagerTemplates() {
    Engine::ObjectTemplates::Register("AdsManager", [] {
        GameObject* go = GameObject::Create("AdsManager");
        go->AddComponent<Brio::AdsManager>();
        return go;
    });
    Engine::ObjectTemplates::Register("ConfigurationManager", [] {
        GameObject* go = GameObject::Create("ConfigurationManager");
        go->AddComponent<Brio::ConfigurationManager>();
        return go;
    });
    Engine::ObjectTemplates::Register("AnalyticsManager", [] {
        GameObject* go = GameObject::Create("AnalyticsManager");
        go->AddComponent<Brio::AnalyticsManager>();
        return go;
    });
    Engine::ObjectTemplates::Register("HubloDataManager", [] {
        GameObject* go = GameObject::Create("HubloDataManager");
        go->AddComponent<Brio::HubloDataManager>();
        return go;
    });
}

void BuildStartupScene() {
    GameObject* init = GameObject::Create("Initialiser");
    auto* initialiser = init->AddComponent<Kestrel::Initialiser>();
    initialiser->gameSceneName = GameScene::GAME_SCENE;
    // The loading screen is the one start-up module this build lists; the tweens, settings and
    // audio are the app's systems.
    auto settings = std::make_shared<Kestrel::ProjectInitSettings>();
    settings->coreModules.push_back(std::make_shared<Kestrel::LoadingScreenInitModule>());
    initialiser->initSettings = std::move(settings);
    // The music and the sea start under the loading screen and play on through the game.
    GameObject* audio = GameObject::Create("BackgroundAudio");
    audio->AddComponent<TemplateCore::BackgroundAudio>();
    GameObject::DontDestroyOnLoad(audio);
    ::AdsBreak::Build();  // the ad-break overlay survives into the game scene
    OnFireCanvasBuilder::Build();  // so does the on-fire alert
}

void AddPool(const char* name, const char* objectTemplate, int size) {
    if (!TemplateCore::PoolManager::HasPool(name)) TemplateCore::PoolManager::AddPool({name, objectTemplate, size, true, nullptr});
}

// --- Pages ---------------------------------------------------------------------------------------
// Layout in reference pixels of the 1080x1920 canvas. Every element a script may press has a
// stable name: TapToPlayButton, StoreButton, VibrationButton, SoundButton, UndoButton,
// SkipButton, BlackFade, ReplayButton, GetX2Button, NoThanksButton, SkipLevelButton,
// StoreCloseButton, StoreTile0..., DevFirstButton, DevPrevButton, DevNextButton, DevHideButton.

Color Ui(const char* key) { return Render::Palette::Current().Get(std::string("ui.") + key); }

Color WithAlpha(Color c, float a) {
    c.a = a;
    return c;
}

// Curves of the menu buttons' slides: in with a little overshoot, out with a little wind-up.
TemplateCore::TweenCurve SlideInCurve() { return TemplateCore::TweenCurve::SmoothThrough({{0, 0}, {0.7f, 1.06f}, {1, 1}}); }
TemplateCore::TweenCurve SlideOutCurve() { return TemplateCore::TweenCurve::SmoothThrough({{0, 0}, {0.25f, -0.06f}, {1, 1}}); }

template <class T>
T* SlidingButton(const std::string& name, GameObject* parent, float y, const std::string& icon, Color color) {
    UI::Button* button = UiBuilder::IconButton(name, parent, Anchor::At(1.0f, 1.0f), {0, y}, {170, 170}, "CircleButton", color, icon);
    button->gameObject().GetComponent<UI::RectTransform>()->pivot = {1.0f, 0.5f};
    T* slide = button->gameObject().template AddComponent<T>();
    slide->buttonRef = button;
    slide->rect = button->gameObject().GetComponent<UI::RectTransform>();
    slide->showHideDuration = 0.4f;
    slide->rectXPosBehindOfTheScreen = 320.0f;  // past the right edge from the 40-pixel margin
    slide->showButtonCurve = SlideInCurve();
    slide->hideButtonCurve = SlideOutCurve();
    return slide;
}

Kestrel::CoveRun::UIPersistent* BuildHud(GameObject* uiRoot) {
    using namespace Kestrel;
    // Above the menu's full-screen tap surface, so the developer buttons can be pressed; the
    // rest of it takes no taps.
    GameObject* hud = UiBuilder::Page("UIPersistent", uiRoot, 25);
    auto* persistent = hud->AddComponent<CoveRun::UIPersistent>();
    GameObject* safe = UiBuilder::Element("SafeArea", hud, Anchor::Fill(), {0, 0}, {0, 0});
    persistent->safeArea = safe->GetComponent<UI::RectTransform>();

    UiBuilder::MakeImage("LevelBadge", safe, Anchor::At(0.5f, 1.0f), {0, -130}, {360, 120}, "Pill", WithAlpha(Ui("backdrop"), 0.35f));
    persistent->levelText = UiBuilder::Label("LevelText", safe, Anchor::At(0.5f, 1.0f), {0, -124}, {600, 110}, "LEVEL 1", 72, Ui("text"));

    GameObject* coins = UiBuilder::Panel("CoinsPanel", safe, Anchor::At(1.0f, 1.0f), {-200, -130}, {300, 110}, WithAlpha(Ui("backdrop"), 0.35f), "Pill");
    auto* panel = coins->AddComponent<TemplateCore::CurrencyPanel>();
    panel->iconImage = UiBuilder::MakeImage("CoinsIcon", coins, Anchor::At(0.0f, 0.5f), {58, 0}, {86, 86}, "Coin", Color::White());
    panel->amountText = UiBuilder::Label("CoinsAmount", coins, Anchor::Fill(), {40, 4}, {-110, 0}, "0", 60, Ui("text"));
    persistent->coinsPanel = panel;

    // The developer panel: only in builds that ask for it.
    GameObject* dev = UiBuilder::Element("DevPanel", safe, Anchor::At(0.0f, 1.0f), {40, -300}, {150, 560}, {0.0f, 1.0f});
    auto* devPanel = dev->AddComponent<CoveRun::UIDevPanel>();
    Engine::Handle<CoveRun::UIDevPanel> devHandle(devPanel);
    const std::pair<const char*, void (CoveRun::UIDevPanel::*)()> devButtons[] = {
        {"DevFirstButton", &CoveRun::UIDevPanel::FirstLevelButton},
        {"DevPrevButton", &CoveRun::UIDevPanel::PrevLevelButton},
        {"DevNextButton", &CoveRun::UIDevPanel::NextLevelButton},
        {"DevHideButton", &CoveRun::UIDevPanel::HideButton},
    };
    const char* devCaptions[] = {"|<", "<", ">", "X"};
    for (int i = 0; i < 4; ++i) {
        auto call = devButtons[i].second;
        UiBuilder::MakeButton(devButtons[i].first, dev, Anchor::At(0.5f, 1.0f), {0, -70.0f - 135.0f * static_cast<float>(i)}, {130, 120},
                              WithAlpha(Ui("buttonDark"), 0.85f), devCaptions[i], [devHandle, call] {
                                  if (devHandle) (devHandle.Get()->*call)();
                              });
    }
    const std::string devSetting = Application::BuildSettings::Get("developer_panel");
    dev->SetActive(devSetting == "1" || devSetting == "true");
    return persistent;
}

void BuildMainMenu(GameObject* uiRoot) {
    using namespace Kestrel;
    GameObject* menu = UiBuilder::Page("UIMainMenu", uiRoot, 20);
    auto* mainMenu = menu->AddComponent<UIMainMenu>();
    // The whole screen is the tap-to-play surface: presses on it reach the page itself.
    UiBuilder::MakeImage("TapToPlayButton", menu, Anchor::Fill(), {0, 0}, {0, 0}, "", Color::Clear(), true);

    GameObject* safe = UiBuilder::Element("SafeArea", menu, Anchor::Fill(), {0, 0}, {0, 0});
    mainMenu->safeArea = safe->GetComponent<UI::RectTransform>();
    UI::Text* tap = UiBuilder::Label("TapToPlayText", safe, Anchor::At(0.5f, 0.11f), {0, 0}, {900, 150}, "TAP TO PLAY", 100, Ui("text"));
    tap->wrap = false;
    mainMenu->tapToPlayRect = tap->GetComponent<UI::RectTransform>();

    // The stand-alone level label waits here, hidden, until something shows it (the heads-up
    // page's own label tells the level on screen).
    UI::Text* levelNumber = UiBuilder::Label("LevelNumberText", safe, Anchor::At(0.5f, 0.8f), {0, 0}, {700, 130}, "", 90, Ui("text"));
    levelNumber->gameObject().AddComponent<UILevelNumberText>();
    levelNumber->SetEnabled(false);

    // The three buttons slide in from the right edge, under the coin balance.
    GameObject* column = UiBuilder::Element("MenuButtons", safe, {{1, 0}, {1, 1}}, {-40, 0}, {170, 0}, {1.0f, 0.5f});
    mainMenu->storeButton = SlidingButton<UIStoreButton>("StoreButton", column, -320, "Store", Ui("buttonAlt"));
    auto* vibration = SlidingButton<UIVibrationButton>("VibrationButton", column, -510, "VibrationOn", Ui("button"));
    mainMenu->vibrationButton = vibration;
    auto* sound = SlidingButton<UISoundButton>("SoundButton", column, -700, "SoundOn", Ui("button"));
    mainMenu->soundButton = sound;
    for (UIMainMenuToggle* toggle : std::initializer_list<UIMainMenuToggle*>{vibration, sound}) {
        Engine::Transform* icon = toggle->transform().Find(toggle->gameObject().Name() + "Icon");
        toggle->stateImage = icon ? icon->gameObject().GetComponent<UI::Image>() : nullptr;
    }
    vibration->enabledStateSprite = "VibrationOn";
    vibration->disabledStateSprite = "VibrationOff";
    sound->enabledStateSprite = "SoundOn";
    sound->disabledStateSprite = "SoundOff";
}

Kestrel::UIMainMenuButton* GameButton(Kestrel::UIMainMenuButton* slide, UI::Button* button, float hiddenX) {
    slide->buttonRef = button;
    slide->rect = button->GetComponent<UI::RectTransform>();
    slide->rectXPosBehindOfTheScreen = hiddenX;
    return slide;
}

void BuildGamePage(GameObject* uiRoot) {
    using namespace Kestrel;
    GameObject* game = UiBuilder::Page("UIGame", uiRoot, 30);
    auto* page = game->AddComponent<UIGame>();
    page->pageGroup = game->GetComponent<UI::CanvasGroup>();
    // The game's touch surface, behind the page's buttons: it only notes the finger (the level
    // reads the pointer itself, so the surface takes nothing from the drawing).
    UiBuilder::MakeImage("TouchSurface", game, Anchor::Fill(), {0, 0}, {0, 0}, "", Color::Clear(), true)
        ->gameObject()
        .AddComponent<CoveRun::UITouchHandler>();
    GameObject* safe = UiBuilder::Element("SafeArea", game, Anchor::Fill(), {0, 0}, {0, 0});

    // Above the banner at the bottom of the screen.
    UI::Button* undo = UiBuilder::IconButton("UndoButton", safe, Anchor::At(0.0f, 0.0f), {130, 300}, {180, 180}, "CircleButton", Ui("buttonAlt"), "Undo");
    page->undoButton = GameButton(undo->gameObject().AddComponent<UIUndoButton>(), undo, -300);
    page->undoButtonGroup = undo->gameObject().AddComponent<UI::CanvasGroup>();

    UI::Button* skip = UiBuilder::IconButton("SkipButton", safe, Anchor::At(1.0f, 0.0f), {-190, 300}, {300, 160}, "Button", Ui("button"), "Video", "SKIP");
    page->skipButton = GameButton(skip->gameObject().AddComponent<UISkipLevelButton>(), skip, 400);
    page->skipButtonGroup = skip->gameObject().AddComponent<UI::CanvasGroup>();

    // The tutorial hand moves in canvas pixels, so it hangs from the page root.
    UI::Image* hand = UiBuilder::MakeImage("TutorialHand", game, Anchor::At(0, 0), {0, 0}, {190, 190}, "Hand", Color::White());
    hand->gameObject().AddComponent<UITutorialHand>();
    hand->gameObject().SetActive(false);
    page->tutorialHand = &hand->gameObject();
}

// The panel both end-of-level pages share: a backdrop button, an outline and an inside that
// unroll from the top, and the content shown once the outline is full.
//
// Both pages use one frame so that a reflex tap means the same on either: the screen's centre
// holds no video button on either page (on the win page it is backdrop, which continues; on the
// loss page it is TRY AGAIN), and each page's one video button (GET x2, SKIP LEVEL) sits in the
// same rect near the panel's foot, well apart from the centre. Reference pixels, y up.
constexpr Engine::Vector2 END_PANEL_SIZE{860, 1140};
constexpr Engine::Vector2 END_PANEL_OFFSET{0, 80};     // the panel's centre above the screen's
constexpr Engine::Vector2 VIDEO_BUTTON_PLACE{0, 220};  // from the panel's foot
constexpr Engine::Vector2 VIDEO_BUTTON_SIZE{520, 160};
constexpr float HINT_HEIGHT = 380;                     // the continue hint, from the screen's foot

struct EndPanel {
    UI::Button* backdrop;
    UI::Image* outline;
    UI::Image* inside;
    GameObject* content;
};

EndPanel BuildEndPanel(GameObject* page, const std::string& prefix) {
    EndPanel p{};
    UI::Image* fade = UiBuilder::MakeImage("BlackFade", page, Anchor::Fill(), {0, 0}, {0, 0}, "Solid", WithAlpha(Ui("backdrop"), 0.0f), true);
    p.backdrop = fade->gameObject().AddComponent<UI::Button>();
    p.backdrop->transition = UI::Button::Transition::None;
    GameObject* frame = UiBuilder::Element(prefix + "Content", page, Anchor::Center(), END_PANEL_OFFSET, END_PANEL_SIZE);
    p.outline = UiBuilder::MakeImage(prefix + "Outline", frame, Anchor::Fill(), {0, 0}, {28, 28}, "Panel", Ui("panelEdge"));
    UiBuilder::FillFromTop(p.outline);
    p.inside = UiBuilder::MakeImage(prefix + "Inside", frame, Anchor::Fill(), {0, 0}, {0, 0}, "Panel", Ui("panel"));
    UiBuilder::FillFromTop(p.inside);
    p.content = UiBuilder::Element(prefix + "Back", frame, Anchor::Fill(), {0, 0}, {0, 0});
    return p;
}

// The page's one video button, in the rect both result pages share.
UI::Button* VideoButton(const std::string& name, GameObject* content, const std::string& caption) {
    return UiBuilder::IconButton(name, content, Anchor::At(0.5f, 0.0f), VIDEO_BUTTON_PLACE, VIDEO_BUTTON_SIZE, "Button", Ui("button"),
                                 "Video", caption);
}

UI::Text* ContinueHint(GameObject* page, const std::string& text) {
    UI::Text* hint = UiBuilder::Label("TapToContinueText", page, Anchor::At(0.5f, 0.0f), {0, HINT_HEIGHT}, {900, 110}, text, 64, Ui("text"));
    hint->wrap = false;
    return hint;
}

// Hands the shared end panel to a result page; a tap on its backdrop declines the offer.
template <class Page>
EndPanel WireEndPanel(Page* page, EndPanel panel) {
    page->blackFade = panel.backdrop;
    page->backOutlineImage = panel.outline;
    page->backInsideImage = panel.inside;
    page->backObject = panel.content;
    Engine::Handle<Page> handle(page);
    panel.backdrop->onClick.Add([handle] {
        if (handle) handle->NoThanksButton();
    });
    return panel;
}

void BuildCompletePage(GameObject* uiRoot) {
    using namespace Kestrel;
    GameObject* complete = UiBuilder::Page("UIComplete", uiRoot, 40);
    auto* page = complete->AddComponent<UIComplete>();
    // A tap on the backdrop (once the hint is in) continues without the multiplier.
    const EndPanel panel = WireEndPanel(page, BuildEndPanel(complete, "Complete"));

    GameObject* content = panel.content;
    GameObject* rays = &UiBuilder::MakeImage("LevelCompleteRays", content, Anchor::At(0.5f, 1.0f), {0, -290}, {640, 640}, "Rays",
                                             WithAlpha(Ui("accent"), 0.55f))->gameObject();
    page->levelCompletePaticleObj = rays;
    UiBuilder::Label("CompleteTitle", content, Anchor::At(0.5f, 1.0f), {0, -110}, {800, 120}, "LEVEL COMPLETE!", 80, Ui("textDark"));

    // Three star slots; the middle one larger and higher.
    const Engine::Vector2 starPlaces[] = {{-230, -300}, {0, -270}, {230, -300}};
    const float starSides[] = {190, 240, 190};
    for (int i = 0; i < 3; ++i) {
        UI::Image* slot = UiBuilder::MakeImage("StarSlot" + std::to_string(i), content, Anchor::At(0.5f, 1.0f), starPlaces[i],
                                               {starSides[i], starSides[i]}, "StarEmpty", Ui("starEmpty"));
        page->starsImagesList.emplace_back(UiBuilder::MakeImage("Star" + std::to_string(i), &slot->gameObject(), Anchor::Fill(), {0, 0},
                                                                {0, 0}, "Star", Ui("star")));
    }

    UI::Image* coinsGroup = UiBuilder::MakeImage("CoinsReward", content, Anchor::At(0.5f, 1.0f), {0, -520}, {360, 130}, "Pill",
                                                 WithAlpha(Ui("textDark"), 0.12f));
    page->coinsImage = coinsGroup;
    UiBuilder::MakeImage("CoinsRewardIcon", &coinsGroup->gameObject(), Anchor::At(0.0f, 0.5f), {70, 0}, {100, 100}, "Coin", Color::White());
    page->coinsText = UiBuilder::Label("CoinsRewardText", &coinsGroup->gameObject(), Anchor::Fill(), {50, 4}, {-130, 0}, "0", 76, Ui("textDark"));

    page->getX3Button = VideoButton("GetX2Button", content, "GET x2");
    page->replayButton = UiBuilder::IconButton("ReplayButton", content, Anchor::At(0.5f, 0.0f), {0, 75}, {340, 110}, "Pill",
                                               Ui("buttonAlt"), "Undo", "REPLAY");
    page->tapToContinueText = ContinueHint(complete, "TAP TO CONTINUE");

    // The balance the flying coins go to.
    GameObject* balance = UiBuilder::Panel("CompleteCoinsPanel", complete, Anchor::At(1.0f, 1.0f), {-200, -130}, {300, 110},
                                           WithAlpha(Ui("backdrop"), 0.45f), "Pill");
    auto* balancePanel = balance->AddComponent<TemplateCore::CurrencyPanel>();
    balancePanel->iconImage = UiBuilder::MakeImage("CompleteCoinsIcon", balance, Anchor::At(0.0f, 0.5f), {58, 0}, {86, 86}, "Coin", Color::White());
    balancePanel->amountText = UiBuilder::Label("CompleteCoinsAmount", balance, Anchor::Fill(), {40, 4}, {-110, 0}, "0", 60, Ui("text"));
    page->globalCoinsBalanceRect = balance->GetComponent<UI::RectTransform>();
}

void BuildGameOverPage(GameObject* uiRoot) {
    using namespace Kestrel;
    GameObject* over = UiBuilder::Page("UIGameOver", uiRoot, 40);
    auto* page = over->AddComponent<UIGameOver>();
    const EndPanel panel = WireEndPanel(page, BuildEndPanel(over, "GameOver"));

    GameObject* content = panel.content;
    UiBuilder::Label("GameOverTitle", content, Anchor::At(0.5f, 1.0f), {0, -110}, {800, 120}, "LEVEL FAILED", 80, Ui("textDark"));
    // What went wrong: an icon for the reason and a line that says it.
    UI::Image* badge = UiBuilder::MakeImage("GameOverBadge", content, Anchor::At(0.5f, 1.0f), {0, -285}, {180, 180}, "Circle", Ui("danger"));
    page->reasonIcon = UiBuilder::MakeImage("GameOverReasonIcon", &badge->gameObject(), Anchor::Center(), {0, 0}, {120, 120}, "Cross",
                                            Color::White());
    UI::Text* reason = UiBuilder::Label("GameOverReason", content, Anchor::At(0.5f, 1.0f), {0, -440}, {800, 100}, "", 60, Ui("textDark"));
    reason->wrap = false;
    page->reasonText = reason;
    // Trying again is where the win page's continue tap lands: the screen's centre.
    const float centreFromTop = END_PANEL_SIZE.y * 0.5f + END_PANEL_OFFSET.y;
    page->noThanksButton = UiBuilder::IconButton("NoThanksButton", content, Anchor::At(0.5f, 1.0f), {0, -centreFromTop}, {620, 190}, "Pill",
                                                 Ui("buttonAlt"), "Undo", "TRY AGAIN");
    page->skipButton = VideoButton("SkipLevelButton", content, "SKIP LEVEL");
    page->tapToContinueText = ContinueHint(over, "TAP TO TRY AGAIN");
}

void BuildStorePage(GameObject* uiRoot) {
    GameObject* storeRoot = UiBuilder::Page("UIStore", uiRoot, 50);
    auto* page = storeRoot->AddComponent<TemplateCore::UIStore>();
    page->contentGroup = storeRoot->GetComponent<UI::CanvasGroup>();
    // Takes every tap outside the panel, so nothing of the menu or the level reacts.
    UiBuilder::MakeImage("StoreBackdrop", storeRoot, Anchor::Fill(), {0, 0}, {0, 0}, "Backdrop", WithAlpha(Ui("backdrop"), 0.85f), true);

    GameObject* panel = UiBuilder::Panel("StorePanel", storeRoot, Anchor::Center(), {0, 0}, {1000, 1560}, Ui("panel"), "Panel");
    page->panel = panel->GetComponent<UI::RectTransform>();
    UiBuilder::Label("StoreTitle", panel, Anchor::At(0.5f, 1.0f), {0, -100}, {600, 120}, "BOATS", 88, Ui("textDark"));
    page->closeButton = UiBuilder::IconButton("StoreCloseButton", panel, Anchor::At(1.0f, 1.0f), {-90, -95}, {130, 130}, "CircleButton",
                                              Ui("danger"), "Cross");

    GameObject* coins = UiBuilder::Panel("StoreCoinsPanel", panel, Anchor::At(0.0f, 1.0f), {190, -100}, {280, 100},
                                         WithAlpha(Ui("textDark"), 0.8f), "Pill");
    auto* coinsPanel = coins->AddComponent<TemplateCore::CurrencyPanel>();
    coinsPanel->iconImage = UiBuilder::MakeImage("StoreCoinsIcon", coins, Anchor::At(0.0f, 0.5f), {52, 0}, {78, 78}, "Coin", Color::White());
    coinsPanel->amountText = UiBuilder::Label("StoreCoinsAmount", coins, Anchor::Fill(), {36, 4}, {-100, 0}, "0", 54, Ui("text"));
    page->coinsPanel = coinsPanel;

    UiBuilder::MakeImage("StorePreviewGlow", panel, Anchor::At(0.5f, 1.0f), {0, -380}, {520, 520}, "Glow", WithAlpha(Ui("accent"), 0.6f));
    page->previewImage = UiBuilder::MakeImage("StorePreview", panel, Anchor::At(0.5f, 1.0f), {0, -380}, {380, 380}, "Boat", Color::White());
    page->previewName = UiBuilder::Label("StorePreviewName", panel, Anchor::At(0.5f, 1.0f), {0, -610}, {700, 90}, "", 64, Ui("textDark"));

    UI::Text* message = UiBuilder::Label("StoreMessage", panel, Anchor::At(0.5f, 0.0f), {0, 95}, {900, 80}, "", 40, Ui("danger"));
    message->wrap = false;
    message->gameObject().SetActive(false);
    page->messageText = message;

    GameObject* grid = UiBuilder::Element("StoreGrid", panel, Anchor::At(0.5f, 1.0f), {0, -690}, {900, 700}, {0.5f, 1.0f});
    page->productsGrid = grid->GetComponent<UI::RectTransform>();
    page->tileColor = Color::White();
    page->selectedColor = Ui("button");
    page->lockedColor = Ui("starEmpty");
    page->textColor = Ui("textDark");
    page->refusedColor = Ui("danger");
    const Render::Palette& palette = Render::Palette::Current();
    for (int i = 0; i < palette.SkinCount(); ++i) page->previewColors.push_back(palette.Skin(i).hull);
}

// The coin-fly effect above every page, with the cloud the level complete page asks for.
void BuildCoinFly(GameObject* uiRoot) {
    GameObject* overlay = UiBuilder::Overlay("CoinFly", uiRoot, 60);
    auto* cloud = overlay->AddComponent<TemplateCore::FloatingCloud>();
    TemplateCore::FloatingCloudCase coin;
    coin.name = Kestrel::UIComplete::COIN_CLOUD;
    coin.iconSprite = "Coin";
    coin.iconSize = {92, 92};
    coin.cloudRadius = 170.0f;
    coin.collectSound = "coin";
    cloud->RegisterCase(coin);
}

}  // namespace

Platform::Engine::GameObject* GameScene::BuildPages(Platform::Engine::GameObject* uiRoot) {
    BuildHud(uiRoot);
    BuildMainMenu(uiRoot);
    BuildGamePage(uiRoot);
    BuildCompletePage(uiRoot);
    BuildGameOverPage(uiRoot);
    BuildStorePage(uiRoot);
    BuildCoinFly(uiRoot);
    return uiRoot;
}

void GameScene::Register(Kestrel::CoveRun::LevelsDatabase* database) {
    RegisterManagerTemplates();
    Engine::World& world = Engine::World::Current();
    world.Scenes().Register(STARTUP_SCENE, [] { BuildStartupScene(); });
    world.Scenes().Register(GAME_SCENE, [database] { BuildGameScene(database); });
}

void GameScene::BuildGameScene(Kestrel::CoveRun::LevelsDatabase* database) {
    using namespace Kestrel::CoveRun;
    GameLayers::RegisterLayerNames();

    GameObject* cameraObject = GameObject::Create("Main Camera");
    cameraObject->SetTag("MainCamera");
    cameraObject->GetTransform().SetPosition({0, CAMERA_HEIGHT, 0});
    auto* camera = cameraObject->AddComponent<Render::Camera>();
    camera->SetOrthographicSize(CAMERA_ORTHOGRAPHIC_SIZE);
    camera->SetScreenSize(UI::Canvas::ViewportSize());
    cameraObject->AddComponent<CameraShake>();

    // The sea: what the finger draws on.
    GameObject* sea = GameObject::Create("Sea");
    sea->SetTag(GameLayers::GROUND_TAG);
    sea->SetLayer(GameLayers::TOUCH);
    auto* seaCollider = sea->AddComponent<Physics::BoxCollider>();
    seaCollider->SetCenter({0, -0.5f, 0});
    seaCollider->SetSize({200, 1, 200});

    AddPool("StartPoint", "StartPoint", 1);
    AddPool("Character", "Character", 10);
    AddPool("PathTrail", "PathTrail", 2);
    AddPool("MovingObstacle", "MovingObstacle", 4);
    AddPool("MovingObstaclePathRenderer", "MovingObstaclePathRenderer", 4);
    AddPool("CoinPickUpParticle", "CoinPickUpParticle", 6);

    // Points at the swimmer or obstacle that lost the level.
    GameObject* marker = GameObject::Create("FaultMarker");
    auto* markerSprite = marker->AddComponent<Render::SpriteRenderer>();
    markerSprite->art = "FaultMarker";
    markerSprite->size = {2.2f, 2.2f};
    markerSprite->sortingOrder = 4;
    marker->AddComponent<FaultMarker>();

    GameObject* ui = GameObject::Create("UI");
    auto* uiController = ui->AddComponent<TemplateCore::UIController>();
    BuildPages(ui);

    GameObject* holder = GameObject::Create("Scripts Holder");
    auto* game = holder->AddComponent<GameController>();
    game->levelsDatabase = database;
    game->uiController = uiController;
    auto* level = holder->AddComponent<LevelController>();
    level->cameraRef = camera;
    level->touchLayer = GameLayers::TouchMask();
    level->boatLayer = GameLayers::BoatMask();
    level->startPointLayer = GameLayers::StartPointMask();
    holder->AddComponent<TemplateCore::CurrenciesController>();
    auto* store = holder->AddComponent<TemplateCore::StoreController>();
    store->SetTabs({BoatsTab()});
}

}  // namespace App
