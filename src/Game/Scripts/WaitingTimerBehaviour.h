// A swimmer's waiting timer: a bar above the swimmer that empties over its share of the
// level's waiting time, then shows a cross and calls back once.
#pragma once

#include <functional>

#include "Platform/Engine/Component.h"
#include "Platform/Engine/Math.h"
#include "Platform/Engine/Routine.h"

namespace Platform::UI {
class Canvas;
class Image;
}  // namespace Platform::UI

namespace Kestrel::CoveRun {

class WaitingTimerBehaviour : public Platform::Engine::Component {
public:
    // Editor-set.
    Platform::Engine::Handle<Platform::UI::Canvas> canvasRef;
    Platform::Engine::Handle<Platform::UI::Image> fillImage;
    Platform::Engine::Handle<Platform::Engine::GameObject> crossImageObject;
    Platform::Engine::Handle<Platform::Engine::GameObject> fillBarObject;

    std::function<void()> CountdownCompletedCallback;

    void Init(float waitingPercentage, std::function<void()> onCountdownCompletedCallback);
    void ResetTimer();
    void HideTimer();
    void RunCountdown();
    void StopCountdown();
    void InitTimerForLevelEditor(float waitingPercentage);

    float TimeLeft() const { return timeLeft; }
    float MaxWaitingTime() const { return maxWaitingTime; }
    float CurrentWaitingPercentage() const { return currentWaitingPercentage; }
    bool IsCountingDown() const { return countdownRoutine.IsRunning(); }
    float FillAmount() const;
    // The share of this swimmer's own waiting time still left (1 at the start of a run).
    float ShareLeft() const;
    // True in the last quarter of the swimmer's time, while the bar pulses red.
    bool IsWarning() const;

    // The bar's colour for a share left: green while there is time, through yellow to red;
    // in the last quarter it pulses between red and a lighter red (`seconds`: game time).
    static Platform::Engine::Color BarColour(float shareLeft, double seconds);
    static constexpr float WARNING_SHARE = 0.25f;
    static constexpr float PULSES_PER_SECOND = 3.0f;

    std::string TypeName() const override { return "Kestrel::CoveRun::WaitingTimerBehaviour"; }

private:
    void ShowTimer();
    void SetFill(float amount);
    void ShowShareLeft();
    Platform::Engine::Routine Countdown();

    float currentWaitingPercentage = 1.0f;
    float maxWaitingTime = 0.0f;  // seconds of scaled time
    float timeLeft = 0.0f;        // seconds of scaled time
    bool warned = false;          // the warning sound has played this run
    Platform::Engine::RoutineHandle countdownRoutine;
};

}  // namespace Kestrel::CoveRun
