/*
 * Jolts the camera around a remembered resting place for a short time, through the one current
 * instance that the static Shake looks up.
 */
#include "CameraShake.h"

#include <cmath>

#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Object.h"
#include "Platform/Engine/Time.h"
#include "Platform/Engine/Transform.h"

namespace Kestrel::CoveRun {

using Platform::Engine::Handle;

namespace {
Handle<CameraShake>& Current() {
    static Handle<CameraShake> current;
    return current;
}
}  // namespace

CameraShake* CameraShake::Instance() { return Current().Get(); }

void CameraShake::Shake() {
    if (CameraShake* shake = Instance()) shake->Begin(SECONDS);
}

void CameraShake::Awake() { Current() = Handle<CameraShake>(this); }

void CameraShake::OnDestroy() {
    // A camera that has since been replaced must not clear the handle of its successor.
    if (Current().Get() == this) Current() = Handle<CameraShake>();
}

void CameraShake::Begin(float seconds) {
    // A shake begun during another keeps the first resting place; reading the position again would
    // store a jolted one and leave the camera displaced.
    if (left <= 0.0f) rest = transform().Position();
    left = seconds;
}

void CameraShake::LateUpdate() {
    if (left <= 0.0f) return;
    left -= Platform::Engine::Time::DeltaTime();
    if (left <= 0.0f) {
        left = 0.0f;
        offset = {};
        transform().SetPosition(rest);
        return;
    }
    // Two swings out of step, so the jolt has no fixed direction; the size dies away.
    const float share = left / SECONDS;
    const float t = static_cast<float>(Platform::Engine::Time::TimeSeconds()) * SWINGS_PER_SECOND;
    // Squaring the share makes the jolt fade quickly: at half time it is 0.28 * 0.25 = 0.07 units.
    const float size = AMPLITUDE * share * share;
    offset = {size * std::sin(t * 6.2832f), 0.0f, size * std::cos(t * 4.7f)};
    transform().SetPosition(rest + offset);
}

}  // namespace Kestrel::CoveRun
