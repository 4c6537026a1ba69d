// The bridge to the maker's hub app: identity, the game list, the game on fire, play dates,
// backend reports and the two-minute session events.
#pragma once

#include "Platform/Engine/Component.h"
#include "Platform/Engine/Routine.h"

namespace Brio {

class HubloDataManager : public Platform::Engine::Component {
public:
    static constexpr float TWO_MIN_EVENT_INTERVAL = 120.0f;  // seconds of unscaled time

    static HubloDataManager* instance();

    void Awake() override;
    void OnDestroy() override;

    // Starts the routine that reports a session heartbeat every two minutes.
    void StartSending2MinEvents();
    int HeartbeatsSent() const { return heartbeatsSent; }

    std::string TypeName() const override { return "Brio::HubloDataManager"; }

private:
    Platform::Engine::Routine Schedule2MinEventSending(float seconds);
    Platform::Engine::RoutineHandle heartbeatRoutine;
    int heartbeatsSent = 0;
};

}  // namespace Brio
