// What the level complete and game over pages share: the panel and backdrop animation timings
// and the small helpers their buttons use.
#pragma once

#include "Platform/Engine/Object.h"
#include "Platform/TemplateCore/AudioController.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Image.h"

namespace Kestrel::ResultPanelAnimation {

inline constexpr float POP_SECONDS = 0.3f;           // scaled seconds: the panel pops in
inline constexpr float HIDE_SCALE_SECONDS = 0.3f;    // scaled seconds: the panel shrinks away
inline constexpr float FILL_SECONDS = 0.3f;          // scaled seconds: the panel fills in
inline constexpr float BACKDROP_IN_SECONDS = 0.2f;   // scaled seconds: the backdrop darkens
inline constexpr float BACKDROP_OUT_SECONDS = 0.2f;  // scaled seconds: the backdrop clears
inline constexpr float HINT_DELAY = 2.0f;            // scaled seconds before the continue hint

inline void PlayButtonSound() {
    using Platform::TemplateCore::AudioController;
    AudioController::PlaySound(AudioController::Sounds().buttonSound, 1.0f, 1.0f, 0.0f);
}

// The backdrop is a full-screen button; its image is what fades.
inline Platform::UI::Image* BackdropImage(const Platform::Engine::Handle<Platform::UI::Button>& button) {
    return button ? button->GetComponent<Platform::UI::Image>() : nullptr;
}

// Switches a button on or off (a missing one is left alone).
inline void SetButtonEnabled(const Platform::Engine::Handle<Platform::UI::Button>& button, bool enabled) {
    if (Platform::UI::Button* b = button.Get()) b->SetEnabled(enabled);
}

// Binds `button`'s click to `action` on `page` once, replacing the earlier binding kept in
// `listener` (pages are initialised again after a scene reload).
template <class Page>
void BindClick(const Platform::Engine::Handle<Platform::UI::Button>& button, int& listener, Page* page, void (Page::*action)()) {
    Platform::UI::Button* b = button.Get();
    if (!b) return;
    b->onClick.Remove(listener);
    Platform::Engine::Handle<Page> self(page);
    listener = b->onClick.Add([self, action] {
        if (Page* p = self.Get()) (p->*action)();
    });
}

}  // namespace Kestrel::ResultPanelAnimation
