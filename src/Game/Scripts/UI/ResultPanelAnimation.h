// What the level complete and game over pages share: the panel and backdrop animation (the show's
// backdrop and unrolling panel, and the whole hide) and the small helpers their buttons use.
//
// Panel show (scaled s): backdrop 0-0.2 to its opacity, outline fill 0-0.3, content on at 0.3,
// inside fill 0.3-0.6. Hide (SineIn): the page's own elements shrink away at their delays, inside
// unfill 0.1-0.4 (content off), outline unfill 0.4-0.7, backdrop out 0.5-0.7, then closed.
#pragma once

#include <functional>
#include <initializer_list>

#include "Platform/Engine/Object.h"
#include "Platform/TemplateCore/AudioController.h"
#include "Platform/TemplateCore/TweenGroup.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Image.h"

namespace Platform::Engine {
class Component;
class Transform;
}  // namespace Platform::Engine

namespace Kestrel::ResultPanelAnimation {

inline constexpr float POP_SECONDS = 0.3f;           // scaled seconds: the panel pops in
inline constexpr float HIDE_SCALE_SECONDS = 0.3f;    // scaled seconds: the panel shrinks away
inline constexpr float FILL_SECONDS = 0.3f;          // scaled seconds: the panel fills in
inline constexpr float BACKDROP_IN_SECONDS = 0.2f;   // scaled seconds: the backdrop darkens
inline constexpr float BACKDROP_OUT_SECONDS = 0.2f;  // scaled seconds: the backdrop clears
inline constexpr float HINT_DELAY = 2.0f;            // scaled seconds before the continue hint
inline constexpr float INSIDE_UNFILL_DELAY = 0.1f;   // scaled seconds into the hide
inline constexpr float OUTLINE_UNFILL_DELAY = 0.4f;  // scaled seconds into the hide
inline constexpr float BACKDROP_OUT_DELAY = 0.5f;    // scaled seconds into the hide
// The whole hide, from the request to the closed report.
inline constexpr float HIDE_SECONDS = BACKDROP_OUT_DELAY + BACKDROP_OUT_SECONDS;

// The parts of the panel a result page holds as its scene data.
struct Parts {
    const Platform::Engine::Handle<Platform::UI::Button>& backdrop;
    const Platform::Engine::Handle<Platform::UI::Image>& outline;
    const Platform::Engine::Handle<Platform::UI::Image>& inside;
    const Platform::Engine::Handle<Platform::Engine::GameObject>& content;
};

// One of the page's own elements that shrinks to nothing `delay` seconds into the hide.
struct ScaleOut {
    Platform::Engine::Transform* transform;
    float delay;
};

// The backdrop fades in to `backdropAlpha` and the panel unrolls; the content shows once the
// outline is full.
void PlayPanelShow(Platform::TemplateCore::TweenGroup& tweens, const Parts& parts, float backdropAlpha);
// The hide: `scaleOuts` shrink, the panel rolls up, the backdrop clears, then `closed` runs.
void PlayPanelHide(Platform::TemplateCore::TweenGroup& tweens, const Parts& parts, std::initializer_list<ScaleOut> scaleOuts,
                   Platform::Engine::Component& owner, std::function<void()> closed);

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
