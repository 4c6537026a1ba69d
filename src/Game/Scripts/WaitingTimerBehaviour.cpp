/*
 * Runs a countdown and shows it as a shrinking, colour-changing bar. Init stores the share and the
 * callback and refills the timer through ResetTimer, but the time only starts to run with
 * RunCountdown. From then on the Countdown routine redraws the bar each frame, takes the frame's
 * time off timeLeft and at zero swaps the bar for the cross and calls back. Stopping or hiding the
 * timer ends the routine without the callback.
 */
#include "WaitingTimerBehaviour.h"

#include <cmath>

#include "Controllers/LevelController.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Math.h"
#include "Platform/Engine/Time.h"
#include "Platform/TemplateCore/AudioController.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/Image.h"

namespace Kestrel::CoveRun {

using Platform::Engine::Color;

namespace {
constexpr Color BAR_GREEN{0.35f, 0.85f, 0.35f, 1.0f};
constexpr Color BAR_YELLOW{1.0f, 0.84f, 0.2f, 1.0f};
constexpr Color BAR_RED{0.95f, 0.22f, 0.2f, 1.0f};
constexpr Color BAR_PULSE{1.0f, 0.62f, 0.55f, 1.0f};
constexpr float PI = 3.14159265f;

Color Mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
}  // namespace

// A share of 0.75 is halfway between yellow and green, 0.375 halfway between red and yellow. At
// exactly 0.25 the colour is plain red, and below that the pulse takes over.
Color WaitingTimerBehaviour::BarColour(float shareLeft, double seconds) {
    const float s = Platform::Engine::Mathf::Clamp01(shareLeft);
    // Green down to half the time, yellow at half, red from the last quarter on.
    if (s >= 0.5f) return Mix(BAR_YELLOW, BAR_GREEN, (s - 0.5f) / 0.5f);
    if (s >= WARNING_SHARE) return Mix(BAR_RED, BAR_YELLOW, (s - WARNING_SHARE) / (0.5f - WARNING_SHARE));
    // The wave runs from 0 to 1 and back three times a second: red at 0 s, the lighter red at 1/6
    // s.
    const float wave = 0.5f - 0.5f * std::cos(static_cast<float>(seconds) * PULSES_PER_SECOND * 2.0f * PI);
    return Mix(BAR_RED, BAR_PULSE, wave);
}

float WaitingTimerBehaviour::ShareLeft() const {
    // Measured against the swimmer's own time, not the level's: with 20 s and a percentage of 0.5,
    // 4 s left is a share of 0.4 while the bar is filled to 0.2.
    const float own = maxWaitingTime * currentWaitingPercentage;
    return own > 0.0f ? Platform::Engine::Mathf::Clamp01(timeLeft / own) : 0.0f;
}

// A timer that has run out also has a share of 0, so the running check keeps it from counting as a
// warning.
bool WaitingTimerBehaviour::IsWarning() const { return IsCountingDown() && ShareLeft() < WARNING_SHARE; }

void WaitingTimerBehaviour::ShowShareLeft() {
    if (fillImage) fillImage->color = BarColour(ShareLeft(), Platform::Engine::Time::TimeSeconds());
}

void WaitingTimerBehaviour::Init(float waitingPercentage, std::function<void()> onCountdownCompletedCallback) {
    // Set before ResetTimer, which works out the fill and the time left from it.
    currentWaitingPercentage = waitingPercentage;
    ResetTimer();
    CountdownCompletedCallback = std::move(onCountdownCompletedCallback);
}

void WaitingTimerBehaviour::ResetTimer() {
    // The old routine must end first, or it would go on draining the refilled time.
    StopCountdown();
    SetFill(currentWaitingPercentage);
    maxWaitingTime = LevelController::WaitingTimeLength();
    timeLeft = LevelController::WaitingTimeLength() * currentWaitingPercentage;
    warned = false;
    ShowShareLeft();
    if (crossImageObject) crossImageObject->SetActive(false);
    if (fillBarObject) fillBarObject->SetActive(true);
    ShowTimer();
}

void WaitingTimerBehaviour::ShowTimer() {
    if (canvasRef) canvasRef->SetEnabled(true);
}

void WaitingTimerBehaviour::HideTimer() {
    StopCountdown();
    if (canvasRef) canvasRef->SetEnabled(false);
}

// Goes on from the present timeLeft; only ResetTimer refills it.
void WaitingTimerBehaviour::RunCountdown() { countdownRoutine = StartCoroutine(Countdown()); }

void WaitingTimerBehaviour::StopCountdown() {
    if (countdownRoutine) StopCoroutine(countdownRoutine);
}

void WaitingTimerBehaviour::InitTimerForLevelEditor(float waitingPercentage) { SetFill(waitingPercentage); }

float WaitingTimerBehaviour::FillAmount() const { return fillImage ? fillImage->FillAmount() : 0.0f; }

void WaitingTimerBehaviour::SetFill(float amount) {
    if (fillImage) fillImage->SetFillAmount(amount);
}

// With no time left at the start the loop is skipped, and the cross and the callback come at once.
Platform::Engine::Routine WaitingTimerBehaviour::Countdown() {
    while (timeLeft > 0.0f) {
        // A level without waiting time shows an empty bar rather than dividing by zero.
        SetFill(maxWaitingTime > 0.0f ? Platform::Engine::Mathf::Clamp01(timeLeft / maxWaitingTime) : 0.0f);
        ShowShareLeft();
        if (!warned && ShareLeft() < WARNING_SHARE) {
            warned = true;
            using Platform::TemplateCore::AudioController;
            // Swimmers that reach their last quarter in the same frame warn once: a timer that
            // still lives warned in this very frame.
            static Platform::Engine::Handle<WaitingTimerBehaviour> lastWarner;
            static long long lastWarningFrame = -1;
            const long long frame = Platform::Engine::Time::FrameCount();
            if (!lastWarner || lastWarningFrame != frame) AudioController::PlaySound(AudioController::Sounds().timerWarning, 0.8f, 1.0f);
            // Both statics are shared by all timers and updated even when the sound was skipped.
            lastWarner = Platform::Engine::Handle<WaitingTimerBehaviour>(this);
            lastWarningFrame = frame;
        }
        timeLeft -= Platform::Engine::Time::DeltaTime();
        co_await Platform::Engine::NextFrame{};
    }
    // The swap comes before the callback, so a callback that resets this timer gets its bar back
    // and keeps it.
    if (crossImageObject) crossImageObject->SetActive(true);
    if (fillBarObject) fillBarObject->SetActive(false);
    if (CountdownCompletedCallback) {
        // Copied: the callback may re-initialise this timer and replace itself.
        const std::function<void()> callback = CountdownCompletedCallback;
        callback();
    }
}

}  // namespace Kestrel::CoveRun
