// Why the level at hand was lost, and which swimmer or obstacle was at fault, so the game over
// page can say what happened and a marker on the sea can point at it.
//
// The boat sinking decides a loss at once, so a sinking outranks any drowning noted before it; of
// the drownings, the last one is what ended the level. Cleared when a level loads or a run resets.
//
// `FaultMarker` is the marker's component: a pulsing red ring that sits on the object at fault
// from the loss until the next level load or run reset.
#pragma once

#include <string>

#include "Platform/Engine/Component.h"
#include "Platform/Engine/Math.h"
#include "Platform/Engine/Object.h"

namespace Kestrel::CoveRun {

enum class LossReason { None, TimeRanOut, HitRock, HitBoat };

class LevelFailure {
public:
    static void Clear();
    static void NoteDrowned(Platform::Engine::GameObject& swimmer);
    // `obstacle` is the rock or the moving obstacle the hull met.
    static void NoteSunk(Platform::Engine::GameObject& obstacle, bool movingObstacle);
    // The level was lost: the marker goes to the object at fault and the journal says why.
    static void OnLevelFailed();

    static LossReason Reason();
    static Platform::Engine::GameObject* AtFault();

    // The page's words and icon for a reason, and the journal's name for it.
    static std::string Message(LossReason reason);
    static std::string IconSprite(LossReason reason);
    static const char* Name(LossReason reason);
};

class FaultMarker : public Platform::Engine::Component {
public:
    static FaultMarker* Instance();

    // Follows `target` until hidden (a moving obstacle keeps drifting as it sinks).
    void ShowAt(Platform::Engine::GameObject* target);
    void Hide();
    bool IsShown() const;
    Platform::Engine::GameObject* Target() const { return target.Get(); }

    void Awake() override;
    void LateUpdate() override;
    void OnDestroy() override;

    std::string TypeName() const override { return "Kestrel::CoveRun::FaultMarker"; }

private:
    Platform::Engine::Handle<Platform::Engine::GameObject> target;
};

}  // namespace Kestrel::CoveRun
