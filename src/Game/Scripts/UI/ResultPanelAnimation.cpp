/*
 * Schedules a result panel's show and hide as tweens in the caller's group. Each function queues
 * its whole sequence at once, and the steps are ordered by their delays and completion callbacks
 * rather than by later calls. A missing image skips its own step, while the content switch on show
 * and the closed report on hide have a fallback.
 */
#include "Game/Scripts/UI/ResultPanelAnimation.h"

#include "Platform/Engine/Component.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Transform.h"
#include "Platform/TemplateCore/Tween.h"
#include "Platform/TemplateCore/TweenExtensions.h"

namespace Kestrel::ResultPanelAnimation {

using Platform::Engine::GameObject;
using Platform::Engine::Handle;
using Platform::TemplateCore::Ease;
using Platform::TemplateCore::Tween;
using Platform::TemplateCore::TweenExtensions;

namespace {
void SetContentActive(const Handle<GameObject>& content, bool active) {
    if (GameObject* go = content.Get()) go->SetActive(active);
}
}  // namespace

void PlayPanelShow(Platform::TemplateCore::TweenGroup& tweens, const Parts& parts, float backdropAlpha) {
    if (Platform::UI::Image* backdrop = BackdropImage(parts.backdrop)) {
        backdrop->color.a = 0.0f;
        tweens.Add(TweenExtensions::DoFade(*backdrop, backdropAlpha, BACKDROP_IN_SECONDS));
    }
    // Parts holds references, so the completion below captures its own copy of the handle, which
    // stays valid after this call returns.
    const Handle<GameObject> content = parts.content;
    SetContentActive(content, false);
    if (parts.outline) parts.outline->SetFillAmount(0.0f);
    if (parts.inside) parts.inside->SetFillAmount(0.0f);
    if (Platform::UI::Image* outline = parts.outline.Get()) {
        tweens.Add(TweenExtensions::DoFillAmount(*outline, 1.0f, FILL_SECONDS).OnComplete([content] { SetContentActive(content, true); }));
    } else {
        // Without an outline there is no completion to wait for, so the content shows at once.
        SetContentActive(content, true);
    }
    if (Platform::UI::Image* inside = parts.inside.Get()) {
        // The delay equals the outline's fill time, so the inside starts at 0.3 as the outline
        // ends, and is full at 0.6.
        tweens.Add(TweenExtensions::DoFillAmount(*inside, 1.0f, FILL_SECONDS).SetDelay(FILL_SECONDS));
    }
}

void PlayPanelHide(Platform::TemplateCore::TweenGroup& tweens, const Parts& parts, std::initializer_list<ScaleOut> scaleOuts,
                   Platform::Engine::Component& owner, std::function<void()> closed) {
    for (const ScaleOut& s : scaleOuts) {
        if (!s.transform) continue;
        // An element with delay 0.4 ends at 0.4 + 0.3 = 0.7, together with the hide; a longer
        // delay would still be shrinking when `closed` runs.
        tweens.Add(TweenExtensions::DoScale(*s.transform, 0.0f, HIDE_SCALE_SECONDS).SetEasing(Ease::Type::SineIn).SetDelay(s.delay));
    }
    const Handle<GameObject> content = parts.content;
    if (Platform::UI::Image* inside = parts.inside.Get()) {
        tweens.Add(TweenExtensions::DoFillAmount(*inside, 0.0f, FILL_SECONDS).SetDelay(INSIDE_UNFILL_DELAY).OnComplete([content] {
            SetContentActive(content, false);
        }));
    }
    if (Platform::UI::Image* outline = parts.outline.Get()) {
        tweens.Add(TweenExtensions::DoFillAmount(*outline, 0.0f, FILL_SECONDS).SetDelay(OUTLINE_UNFILL_DELAY));
    }
    if (Platform::UI::Image* backdrop = BackdropImage(parts.backdrop)) {
        // The fade ends at 0.5 + 0.2 = 0.7, which is HIDE_SECONDS.
        tweens.Add(TweenExtensions::DoFade(*backdrop, 0.0f, BACKDROP_OUT_SECONDS).SetDelay(BACKDROP_OUT_DELAY).OnComplete(std::move(closed)));
    } else {
        // With no backdrop to fade, a plain timer reports the close at the same 0.7 seconds.
        tweens.Add(Tween::DelayedCall(HIDE_SECONDS, std::move(closed)).SetOwner(owner));
    }
}

}  // namespace Kestrel::ResultPanelAnimation
