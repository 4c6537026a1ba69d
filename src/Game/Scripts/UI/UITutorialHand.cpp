/*
 * Animates a hand image through a repeating press, drag and lift. OnEnable fixes the rest position
 * once and starts Loop, which turns elapsed time into a phase from 0 to 1 each frame; Apply
 * derives position, scale and alpha from that phase alone, so no state carries over between
 * frames.
 */
#include "Game/Scripts/UI/UITutorialHand.h"

#include "Game/Scripts/Controllers/LevelController.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Time.h"
#include "Platform/Engine/Transform.h"
#include "Platform/Render/Camera.h"
#include "Platform/TemplateCore/Ease.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/RectTransform.h"

namespace Kestrel {

using Platform::Engine::Vector2;
using Platform::TemplateCore::Ease;

void UITutorialHand::OnEnable() {
    rest = RestPosition();
    // Phase 0 has zero alpha, so the hand starts transparent at its new place.
    Apply(0.0f);
    StartCoroutine(Loop());  // stopped with the object when the hand is hidden
}

Vector2 UITutorialHand::RestPosition() const {
    Platform::Render::Camera* camera = Platform::Render::Camera::Main();
    // Without a main camera the hand's centre goes to the middle of the canvas, with no fingertip
    // offset.
    if (!camera) return Platform::UI::Canvas::CanvasSize() * 0.5f;
    const Platform::Engine::Vector3 s = camera->WorldToScreenPoint(CoveRun::LevelController::CurrentLevel().StartPoint());
    return Platform::UI::Canvas::ScreenToReference({s.x, s.y}) - fingertipOffset;
}

Platform::Engine::Routine UITutorialHand::Loop() {
    for (;;) {
        const double start = Platform::Engine::Time::TimeSeconds();
        for (;;) {
            const float phase = static_cast<float>((Platform::Engine::Time::TimeSeconds() - start) / loopSeconds);
            // Leaves without waiting for a frame, so the next loop applies phase 0 within this
            // same frame.
            if (phase >= 1.0f) break;
            Apply(phase);
            co_await Platform::Engine::NextFrame{};
        }
    }
}

// One loop: appear and press (0-0.15), drag (0.15-0.7), lift and fade (0.7-0.85), rest hidden.
void UITutorialHand::Apply(float phase) {
    auto* rect = GetComponent<Platform::UI::RectTransform>();
    auto* image = GetComponent<Platform::UI::Image>();
    if (!rect) return;
    float alpha = 0.0f, scale = 1.0f, travel = 0.0f;
    if (phase < 0.15f) {
        const float p = phase / 0.15f;
        alpha = p;
        scale = 1.0f - 0.12f * p;
    } else if (phase < 0.7f) {
        alpha = 1.0f;
        scale = 0.88f;
        // At phase 0.425 the drag is half done: 0.275 / 0.55 = 0.5, which is 210 of the default
        // 420 pixels.
        travel = Ease::Interpolate(Ease::Type::SineInOut, (phase - 0.15f) / 0.55f);
    } else if (phase < 0.85f) {
        const float p = (phase - 0.7f) / 0.15f;
        alpha = 1.0f - p;
        scale = 0.88f + 0.12f * p;
        travel = 1.0f;
    }
    rect->anchoredPosition = rest + dragOffset * travel;
    transform().SetLocalScale({scale, scale, scale});
    if (image) image->color.a = alpha;
}

}  // namespace Kestrel
