/*
 * Builds and drives the test ads' banner strip and full-screen card. Each lives on its own canvas,
 * built at the first show and afterwards only switched on and off, so handles to the parts that
 * change are kept between shows. A full-screen show begins with OpenFullscreen, which resets what
 * the last show left, and goes on with Update calls that move the bar, the countdown and the close
 * button. Presses are not handled here: the buttons pass them to AdsSdk, which decides what
 * happens and calls back to close the card.
 */
#include "Platform/Packages/AdsCreative.h"

#include <algorithm>
#include <cmath>

#include "Platform/Engine/GameObject.h"
#include "Platform/Packages/AdsCreativeFocus.h"
#include "Platform/Packages/AdsSdk.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/CanvasGroup.h"
#include "Platform/UI/GraphicRaycaster.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/RectTransform.h"
#include "Platform/UI/Text.h"
#include "Platform/UI/UiBuilder.h"
#include "Platform/UI/TextAnchor.h"

namespace Platform::Packages {

namespace {

using Engine::Color;
using Engine::GameObject;
using Engine::Vector2;

constexpr int BANNER_ORDER = 900;       // above the pages, under the full-screen ads
constexpr int FULLSCREEN_ORDER = 1000;  // above everything the game draws
constexpr float BANNER_HEIGHT = 150;    // reference pixels (50 of a 360-wide phone)

using UI::UiBuilder::Anchor;

// A caption on one line (a creative's texts never wrap).
UI::Text* MakeText(const std::string& name, GameObject* parent, Anchor anchor, Vector2 pos, Vector2 size, const std::string& text,
                   float fontSize, Color colour) {
    UI::Text* t = UI::UiBuilder::Label(name, parent, anchor, pos, size, text, fontSize, colour);
    t->wrap = false;
    return t;
}

// The button sits on the same object as its image, which is also the graphic it targets.
UI::Button* MakeButton(UI::Image* face, std::function<void()> onClick) {
    auto* b = face->gameObject().AddComponent<UI::Button>();
    b->targetGraphic = face;
    b->onClick.Add(std::move(onClick));
    return b;
}

// The canvas outlives scene loads, so an ad stays up while the game changes scene. In return its
// owner has to destroy it, as ~AdsCreative does.
GameObject* MakeCanvas(const std::string& name, int order) {
    GameObject* go = UI::UiBuilder::Page(name, nullptr, order);
    GameObject::DontDestroyOnLoad(go);
    return go;
}

const Vector2 CENTRE{0.5f, 0.5f};

}  // namespace

// Scene loads leave these canvases alone, so they are removed here. A canvas that was never built
// has an empty handle and is skipped.
AdsCreative::~AdsCreative() {
    if (GameObject* b = banner_.Get()) GameObject::Destroy(b);
    if (GameObject* f = fullscreen_.Get()) GameObject::Destroy(f);
}

// ---- Banner ---------------------------------------------------------------------------------

void AdsCreative::BuildBanner() {
    GameObject* root = MakeCanvas("AdBanner", BANNER_ORDER);
    banner_ = root;
    // The canvas spans the screen but only the strip takes a press; the game keeps the rest.
    UI::Image* strip = UI::UiBuilder::MakeImage("AdBannerStrip", root, {{0, 0}, {1, 0}}, {0, BANNER_HEIGHT * 0.5f}, {0, BANNER_HEIGHT}, "", Color{0, 0, 0, 0}, false);
    // Kept so that ShowBanner can colour the strip, which starts fully transparent.
    bannerBackground_ = strip;
    // The card is 24 units lower than the strip and centred on it: 126 of 150, which leaves 12
    // above and 12 below.
    UI::Image* card = UI::UiBuilder::MakeImage("AdBannerButton", &strip->gameObject(), {CENTRE, CENTRE}, {0, 0}, {960, BANNER_HEIGHT - 24}, "RoundedRect", Color{0.16f, 0.2f, 0.3f, 1}, true);
    MakeButton(card, [] { AdsSdk::Current().PressBanner(); });
    GameObject* c = &card->gameObject();
    UI::UiBuilder::MakeImage("AdBannerBadge", c, {{0, 0.5f}, {0, 0.5f}}, {80, 0}, {96, 60}, "RoundedRect", Color{1, 0.78f, 0.2f, 1}, false);
    MakeText("AdBannerBadgeText", c, {{0, 0.5f}, {0, 0.5f}}, {80, 0}, {96, 60}, "AD", 36, Color{0.16f, 0.2f, 0.3f, 1});
    MakeText("AdBannerText", c, {CENTRE, CENTRE}, {40, 0}, {700, 80}, "Test banner", 46, Color::White());
}

// Also serves to recolour a banner that is already up: the build runs once, and activating an
// active canvas leaves it showing.
void AdsCreative::ShowBanner(Color background) {
    if (!banner_) BuildBanner();
    if (UI::Image* bg = bannerBackground_.Get()) bg->color = background;
    banner_->SetActive(true);
}

// The canvas is kept for the next show; without one there is nothing to hide.
void AdsCreative::HideBanner() {
    if (GameObject* b = banner_.Get()) b->SetActive(false);
}

bool AdsCreative::BannerVisible() const {
    GameObject* b = banner_.Get();
    return b && b->ActiveSelf();
}

// ---- Full screen ----------------------------------------------------------------------------

void AdsCreative::BuildFullscreen() {
    GameObject* root = MakeCanvas("AdFullscreen", FULLSCREEN_ORDER);
    // Placed on the root so that focus tracking lasts exactly as long as the canvas it belongs to.
    root->AddComponent<AdsCreativeFocus>();
    fullscreen_ = root;
    // The backdrop takes every press that misses the buttons: nothing under an ad reacts.
    UI::UiBuilder::MakeImage("AdBackdrop", root, {{0, 0}, {1, 1}}, {0, 0}, {0, 0}, "", Color{0.05f, 0.07f, 0.12f, 0.96f}, true);
    UI::Image* card = UI::UiBuilder::MakeImage("AdClickArea", root, {CENTRE, CENTRE}, {0, 60}, {860, 1180}, "RoundedRect", Color{0.18f, 0.45f, 0.75f, 1}, true);
    MakeButton(card, [] { AdsSdk::Current().PressClick(); });
    GameObject* c = &card->gameObject();
    UI::UiBuilder::MakeImage("AdGlow", c, {CENTRE, CENTRE}, {0, 120}, {640, 640}, "Rays", Color{1, 1, 1, 0.35f}, false);
    UI::UiBuilder::MakeImage("AdIcon", c, {CENTRE, CENTRE}, {0, 120}, {300, 300}, "Video", Color::White(), false);
    title_ = MakeText("AdTitle", c, {CENTRE, CENTRE}, {0, -200}, {800, 100}, "Test Ad", 72, Color::White());
    MakeText("AdSubtitle", c, {CENTRE, CENTRE}, {0, -300}, {800, 70}, "This is a test advertisement", 40, Color{1, 1, 1, 0.8f});
    countdown_ = MakeText("AdCountdown", root, {{0, 1}, {0, 1}}, {230, -110}, {380, 80}, "", 44, Color::White());
    UI::Image* bar = UI::UiBuilder::MakeImage("AdProgress", root, {CENTRE, CENTRE}, {0, -620}, {860, 36}, "Bar", Color{1, 1, 1, 0.25f}, false);
    // The whole bar object is kept, not just its fill, so that an interstitial can hide both at
    // once.
    progress_ = &bar->gameObject();
    UI::Image* fill = UI::UiBuilder::MakeImage("AdProgressFill", &bar->gameObject(), {{0, 0}, {1, 1}}, {0, 0}, {0, 0}, "Bar", Color{1, 0.78f, 0.2f, 1}, false);
    // A horizontal fill lets SetFillAmount set how much of the bar is drawn.
    fill->type = UI::Image::Type::Filled;
    fill->fillMethod = UI::Image::FillMethod::Horizontal;
    fill->fillOrigin = 0;
    progressFill_ = fill;
    UI::Image* close = UI::UiBuilder::MakeImage("AdCloseButton", root, {{1, 1}, {1, 1}}, {-90, -110}, {110, 110}, "CircleButton", Color{0, 0, 0, 0.55f}, true);
    MakeButton(close, [] { AdsSdk::Current().PressClose(); });
    UI::UiBuilder::MakeImage("AdCloseIcon", &close->gameObject(), {CENTRE, CENTRE}, {0, 0}, {56, 56}, "Cross", Color::White(), false);
    close_ = &close->gameObject();
}

void AdsCreative::OpenFullscreen(bool rewarded, float closeAfter) {
    if (!fullscreen_) BuildFullscreen();
    // These two must be set before the Update call at the end, which reads them to choose the
    // countdown.
    rewarded_ = rewarded;
    closeAfter_ = closeAfter;
    // No countdown key is ever -1, so the first Update of a show always writes its text, even if
    // the last show ended on the same number.
    shownSecond_ = -1;
    if (UI::Text* t = title_.Get()) t->text = rewarded ? "Test Rewarded Video" : "Test Interstitial";
    if (GameObject* p = progress_.Get()) p->SetActive(rewarded);
    if (UI::Image* f = progressFill_.Get()) f->SetFillAmount(0);
    // A rewarded video can always be left (forfeiting the reward); an interstitial after its wait.
    if (GameObject* c = close_.Get()) c->SetActive(rewarded || closeAfter <= 0);
    fullscreen_->SetActive(true);
    // Writes the opening text at once instead of leaving the last show's text up. An interstitial
    // counts towards closeAfter_, so a wait of 5 opens with "Close in 5".
    Update(0, 1, false);
}

void AdsCreative::Update(float elapsed, float duration, bool rewardEarned) {
    // The played share, held between 0 and 1: 7.5 of 30 seconds gives 0.25. A zero duration counts
    // as fully played, which also avoids dividing by it.
    const float share = duration > 0 ? std::clamp(elapsed / duration, 0.0f, 1.0f) : 1.0f;
    if (UI::Image* f = progressFill_.Get(); f && rewarded_) f->SetFillAmount(share);
    if (!rewarded_) {
        // Only ever switches the button on; OpenFullscreen hides it again for the next show.
        if (GameObject* c = close_.Get(); c && !c->ActiveSelf() && elapsed >= closeAfter_) c->SetActive(true);
    }
    // Text only changes once a second: no per-frame string work.
    const int remaining = static_cast<int>(std::ceil(std::max(0.0f, (rewarded_ ? duration : closeAfter_) - elapsed)));
    // -2 stands for the earned reward, apart from the countdown's values of 0 and up. With a
    // duration of 30, 12.4 seconds played leaves 17.6, rounded up to 18; the key stays 18 until 13
    // seconds are played, so the frames between return below.
    const int key = rewardEarned ? -2 : remaining;
    if (key == shownSecond_) return;
    shownSecond_ = key;
    if (UI::Text* t = countdown_.Get()) {
        if (rewardEarned) t->text = "Reward earned";
        else if (remaining > 0) t->text = rewarded_ ? "Reward in " + std::to_string(remaining) : "Close in " + std::to_string(remaining);
        else t->text = "";
    }
}

// Hides the card but keeps it built, so the next OpenFullscreen reuses it.
void AdsCreative::CloseFullscreen() {
    if (GameObject* f = fullscreen_.Get()) f->SetActive(false);
}

bool AdsCreative::FullscreenVisible() const {
    GameObject* f = fullscreen_.Get();
    return f && f->ActiveSelf();
}

}  // namespace Platform::Packages
