/*
 * Builds and drives a card that covers the game and fills a bar while an ad is awaited. The static
 * functions find the one card by its object name and switch only its canvas, so the object itself
 * stays active and Update can watch the canvas from frame to frame. The moment the canvas came on
 * is the shared state: SetCanvasEnabled stamps it, and Update turns the time since then into the
 * bar's fill.
 */
#include "Brio/Scripts/AdsBreak.h"

#include <algorithm>

#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Time.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/CanvasGroup.h"
#include "Platform/UI/GraphicRaycaster.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/RectTransform.h"
#include "Platform/UI/Text.h"
#include "Platform/UI/TextAnchor.h"
#include "Platform/UI/UiBuilder.h"

using Platform::Engine::Color;
using Platform::Engine::GameObject;
using Platform::Engine::Vector2;
namespace UI = Platform::UI;

namespace {

constexpr int kSortingOrder = 950;  // over the pages and the banner, under the ad itself

using UI::UiBuilder::Anchor;

UI::Image* Picture(const std::string& name, GameObject* parent, Vector2 pos, Vector2 size, const std::string& sprite, Color c) {
    return UI::UiBuilder::MakeImage(name, parent, Anchor::Center(), pos, size, sprite, c);
}

void Caption(const std::string& name, GameObject* parent, Vector2 pos, const std::string& text, float size, Color c) {
    // The box is 1.6 times the font size high, so size 76 gives 121.6. With wrap off, a text wider
    // than 900 stays on one line.
    UI::UiBuilder::Label(name, parent, Anchor::Center(), pos, {900, size * 1.6f}, text, size, c)->wrap = false;
}

// Inactive objects count too, so Show does not build a second card beside an inactive one.
GameObject* Find() { return GameObject::FindIncludingInactive(AdsBreak::OBJECT_NAME); }

// Accepts null, so callers can pass on the result of Find() untested.
UI::Canvas* CanvasOf(GameObject* go) { return go ? go->GetComponent<UI::Canvas>() : nullptr; }

}  // namespace

GameObject* AdsBreak::Build() {
    GameObject* root = UI::UiBuilder::Page(OBJECT_NAME, nullptr, kSortingOrder);
    root->GetComponent<UI::Canvas>()->SetEnabled(false);
    // The dimmed screen takes every press: nothing in the game moves during the break.
    UI::UiBuilder::MakeImage("AdsBreakBackdrop", root, Anchor::Fill(), {0, 0}, {0, 0}, "Backdrop", Color{0.03f, 0.06f, 0.12f, 0.82f}, true);
    UI::Image* panel = Picture("AdsBreakPanel", root, {0, 40}, {820, 620}, "RoundedRect", Color{0.16f, 0.42f, 0.72f, 1});
    GameObject* p = &panel->gameObject();
    Picture("AdsBreakRays", p, {0, 110}, {520, 520}, "Rays", Color{1, 1, 1, 0.3f});
    Picture("AdsBreakIcon", p, {0, 110}, {220, 220}, "Video", Color::White());
    Caption("AdsBreakTitle", p, {0, -80}, "Ad break", 76, Color::White());
    Caption("AdsBreakText", p, {0, -165}, "An advertisement is coming up", 42, Color{1, 1, 1, 0.85f});
    Picture("AdsBreakBarBack", p, {0, -250}, {620, 30}, "Bar", Color{1, 1, 1, 0.25f});
    UI::Image* bar = Picture("AdsBreakBar", p, {0, -250}, {620, 30}, "Bar", Color{1, 0.78f, 0.2f, 1});
    bar->type = UI::Image::Type::Filled;
    bar->fillMethod = UI::Image::FillMethod::Horizontal;
    bar->fillOrigin = 0;
    bar->SetFillAmount(0);
    // This reference is the only way Update and SetCanvasEnabled reach the bar; both skip the fill
    // when it is empty.
    root->AddComponent<AdsBreak>()->barRef = bar;
    return root;
}

void AdsBreak::Awake() { GameObject::DontDestroyOnLoad(&gameObject()); }

bool AdsBreak::SetCanvasEnabled(bool enabled) {
    GameObject* go = Find();
    UI::Canvas* canvas = CanvasOf(go);
    if (!canvas) return false;
    // Only a change from off to on restarts the bar, so enabling a card that is already shown
    // leaves its progress alone. Setting wasShown here keeps the next Update from stamping the
    // start a second time.
    if (enabled && !canvas->Enabled()) {
        if (AdsBreak* overlay = go->GetComponent<AdsBreak>()) {
            overlay->shownAt = Platform::Engine::Time::UnscaledTime();
            overlay->wasShown = true;
            if (UI::Image* bar = overlay->barRef.Get()) bar->SetFillAmount(0);
        }
    }
    canvas->SetEnabled(enabled);
    return true;
}

void AdsBreak::Show() {
    // An existing but inactive card is not activated here, so IsShown can still be false
    // afterwards.
    if (!Find()) Build();
    SetCanvasEnabled(true);
}

void AdsBreak::Hide() { SetCanvasEnabled(false); }

bool AdsBreak::IsShown() {
    GameObject* go = Find();
    UI::Canvas* canvas = CanvasOf(go);
    return go && go->ActiveInHierarchy() && canvas && canvas->Enabled();
}

void AdsBreak::Update() {
    const UI::Canvas* canvas = gameObject().GetComponent<UI::Canvas>();
    const bool shown = canvas && canvas->Enabled();
    // The bar starts empty each time the canvas comes on.
    if (shown && !wasShown) shownAt = Platform::Engine::Time::UnscaledTime();
    // Stored before the early return, so hidden frames are recorded too and the next switch-on is
    // seen as a change.
    wasShown = shown;
    if (!shown) return;
    // Unscaled time keeps the bar moving when game time is slowed or stopped. After 1.5 s the
    // share is 0.5; after 4 s it is about 1.33 and is clamped to a full bar.
    const double share = (Platform::Engine::Time::UnscaledTime() - shownAt) / BREAK_SECONDS;
    if (UI::Image* bar = barRef.Get()) bar->SetFillAmount(static_cast<float>(std::clamp(share, 0.0, 1.0)));
}
