// The one entry point for analytics events. LogEvent stamps each event with the player's hub
// identity ("user_id", only when signed in) and VPN state ("is_vpn": "True" or "False") and
// sends it to each target in the order given:
//   Game       the analytics-events service, with the parameters converted to its types
//   ParentApp  the hub app's stream: a measurement-protocol POST to the endpoint of the build
//              setting "measurement_endpoint", with "firebase_app_id" and "api_secret" in the
//              query, once the service has answered with this installation's app-instance id
// Every event also goes to the journal as "analytics" {name, params, targets}.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Brio/Scripts/AnalyticsTarget.h"
#include "Brio/Scripts/EventParameters.h"
#include "Platform/Engine/Component.h"
#include "Platform/Engine/Routine.h"
#include "Platform/Packages/AnalyticsParameter.h"

namespace Brio {

class AnalyticsManager : public Platform::Engine::Component {
public:
    // Query pairs in the order they go into the address.
    using QueryParameters = std::vector<std::pair<std::string, std::string>>;

    static AnalyticsManager* instance();

    void Awake() override;
    void OnDestroy() override;

    // Adds "user_id" (when signed in) and "is_vpn" to `eventParameters` (the caller's map:
    // copies share it) and sends the event to `targets`; a target listed twice sends twice.
    void LogEvent(const std::string& eventName, EventParameters eventParameters, const std::vector<AnalyticsTarget>& targets);

    // The background routine that posts `json` to `url` (with `queryParams` escaped into the
    // query when present and not empty) and logs "--> Success: " or "--> Error: " with the
    // answer's body, plus "Error: " at error level with what failed. Start it on this object.
    Platform::Engine::Routine PostRequest(std::string url, std::string json, std::optional<QueryParameters> queryParams);

    std::string TypeName() const override { return "Brio::AnalyticsManager"; }

private:
    void LogEventGame(const std::string& eventName, const std::vector<Platform::Packages::AnalyticsParameter>& parameters);
    std::vector<Platform::Packages::AnalyticsParameter> ConvertToFirebaseParameters(const EventParameters& parameters);
    void LogEventParentApp(const std::string& eventName, EventParameters eventParameters);
};

}  // namespace Brio
