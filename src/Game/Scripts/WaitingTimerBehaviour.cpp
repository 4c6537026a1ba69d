#include "WaitingTimerBehaviour.h"

#include "Controllers/LevelController.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Math.h"
#include "Platform/Engine/Time.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/Image.h"

namespace Kestrel::CoveRun {

void WaitingTimerBehaviour::Init(float waitingPercentage, std::function<void()> onCountdownCompletedCallback) {
    currentWaitingPercentage = waitingPercentage;
    ResetTimer();
    CountdownCompletedCallback = std::move(onCountdownCompletedCallback);
}

void WaitingTimerBehaviour::ResetTimer() {
    StopCountdown();
    SetFill(currentWaitingPercentage);
    maxWaitingTime = LevelController::WaitingTimeLength();
    timeLeft = LevelController::WaitingTimeLength() * currentWaitingPercentage;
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

void WaitingTimerBehaviour::RunCountdown() { countdownRoutine = StartCoroutine(Countdown()); }

void WaitingTimerBehaviour::StopCountdown() {
    if (countdownRoutine) StopCoroutine(countdownRoutine);
}

void WaitingTimerBehaviour::InitTimerForLevelEditor(float waitingPercentage) { SetFill(waitingPercentage); }

float WaitingTimerBehaviour::FillAmount() const { return fillImage ? fillImage->FillAmount() : 0.0f; }

void WaitingTimerBehaviour::SetFill(float amount) {
    if (fillImage) fillImage->SetFillAmount(amount);
}

Platform::Engine::Routine WaitingTimerBehaviour::Countdown() {
    while (timeLeft > 0.0f) {
        // A level without waiting time shows an empty bar rather than dividing by zero.
        SetFill(maxWaitingTime > 0.0f ? Platform::Engine::Mathf::Clamp01(timeLeft / maxWaitingTime) : 0.0f);
        timeLeft -= Platform::Engine::Time::DeltaTime();
        co_await Platform::Engine::NextFrame{};
    }
    if (crossImageObject) crossImageObject->SetActive(true);
    if (fillBarObject) fillBarObject->SetActive(false);
    if (CountdownCompletedCallback) {
        // Copied: the callback may re-initialise this timer and replace itself.
        const std::function<void()> callback = CountdownCompletedCallback;
        callback();
    }
}

}  // namespace Kestrel::CoveRun
