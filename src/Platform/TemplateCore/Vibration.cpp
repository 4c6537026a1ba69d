/*
 * Turns a pulse request into a call on one process-wide pair of callbacks. The typed overload
 * looks up its length and forwards to the integer one, which drops non-positive lengths, asks the
 * player's setting, writes the journal and only then runs the motor. The pair starts empty, so
 * until SetVibrator is called requests are journalled with device false.
 */
#include "Platform/TemplateCore/Vibration.h"

#include <nlohmann/json.hpp>
#include <string>
#include <utility>

#include "Platform/Engine/Journal.h"
#include "Platform/Engine/Log.h"
#include "Platform/TemplateCore/AudioController.h"

namespace Platform::TemplateCore {

namespace {
// Built on first use, so installing a vibrator works even during another file's static
// initialisation.
Vibration::Vibrator& Installed() {
    static Vibration::Vibrator vibrator;
    return vibrator;
}
}  // namespace

int Vibration::Milliseconds(Type type) {
    switch (type) {
        case Type::Light: return LIGHT_MS;
        case Type::Medium: return MEDIUM_MS;
        case Type::Hard: return HARD_MS;
    }
    return LIGHT_MS;
}

void Vibration::SetVibrator(Vibrator vibrator) { Installed() = std::move(vibrator); }

bool Vibration::HasVibrator() {
    const Vibrator& v = Installed();
    // Both callbacks are tested before the call, because invoking an empty std::function throws.
    return v.hasVibrator && v.vibrate && v.hasVibrator();
}

void Vibration::Vibrate(Type type) { Vibrate(Milliseconds(type)); }

void Vibration::Vibrate(int milliseconds) {
    if (milliseconds <= 0) {
        if (milliseconds < 0)
            Engine::Log::Warning("[Vibration] A vibration of " + std::to_string(milliseconds) + " ms was ignored.");
        return;
    }
    if (!AudioController::IsVibrationActive()) return;
    // Asked once, so the journal entry and the motor call agree.
    const bool device = HasVibrator();
    Engine::Journal::Record("vibrate", {{"ms", milliseconds}, {"device", device}});
    if (device) Installed().vibrate(milliseconds);
}

}  // namespace Platform::TemplateCore
