/*
 * Stamps each event with the player's identity and VPN state, journals it and hands it to the
 * requested targets. The game's own service is called directly, after a conversion to its
 * parameter types. The hub app's path has two waits: first for the app-instance id, whose callback
 * runs on the main thread, then for the web request, which runs as a routine on this object. A
 * failure on that path ends in the log; nothing is retried or reported back to the caller.
 */
#include "Brio/Scripts/AnalyticsManager.h"

#include <iostream>

#include "Brio/Scripts/HubloDataManager.h"
#include "Platform/Application/BuildSettings.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Journal.h"
#include "Platform/Engine/Log.h"
#include "Platform/Engine/SingleInstance.h"
#include "Platform/Json/JsonRecord.h"
#include "Platform/Packages/AnalyticsService.h"
#include "Platform/Web/Url.h"
#include "Platform/Web/WebRequest.h"

namespace Brio {

using Platform::Engine::Log;
using Platform::Packages::AnalyticsParameter;
using Platform::Packages::AnalyticsService;

namespace {


// Compact, and never throwing on text that is not valid UTF-8 (a hub id could hold anything).
std::string Compact(const nlohmann::ordered_json& j) { return Platform::Json::DumpCompact(j); }

}  // namespace

AnalyticsManager* AnalyticsManager::instance() { return Platform::Engine::SingleInstance<AnalyticsManager>::Get(); }

void AnalyticsManager::Awake() {
    // An object whose claim is refused stops here, so only the claiming object is marked to
    // outlive a scene load.
    if (!Platform::Engine::SingleInstance<AnalyticsManager>::Claim(this)) return;
    Platform::Engine::GameObject::DontDestroyOnLoad(&gameObject());
}

void AnalyticsManager::OnDestroy() {
    Platform::Engine::SingleInstance<AnalyticsManager>::Release(this);
}

void AnalyticsManager::LogEvent(const std::string& eventName, EventParameters eventParameters, const std::vector<AnalyticsTarget>& targets) {
    // Both stamps go in before the journal and the targets read the parameters, so the journal
    // entry shows the same set that is sent.
    if (const std::optional<std::string> userId = HubloDataManager::GetUserID()) eventParameters.Add("user_id", *userId);
    eventParameters.Add("is_vpn", std::string(HubloDataManager::IsVPNEnabled() ? "True" : "False"));

    if (Platform::Engine::Journal::Enabled()) {
        nlohmann::ordered_json names = nlohmann::ordered_json::array();
        for (AnalyticsTarget t : targets) names.push_back(ToString(t));
        Platform::Engine::Journal::Record("analytics", {{"name", eventName}, {"params", eventParameters.ToJson()}, {"targets", std::move(names)}});
    }

    for (AnalyticsTarget target : targets) {
        switch (target) {
            case AnalyticsTarget::ParentApp: LogEventParentApp(eventName, eventParameters); break;
            case AnalyticsTarget::Game: LogEventGame(eventName, ConvertToFirebaseParameters(eventParameters)); break;
            // A value outside the enum is sent nowhere, though the journal entry above still lists
            // it as "Unknown".
            default: break;
        }
    }
}

void AnalyticsManager::LogEventGame(const std::string& eventName, const std::vector<AnalyticsParameter>& parameters) {
    Log::Info("--> LogEventGame: " + eventName);
    AnalyticsService::Current().LogEvent(eventName, parameters);
}

// Visits the variant behind each value, in the map's iteration order. Both integer widths become
// 64-bit, float becomes double, and a bool becomes 1 or 0. A null or an EventJson value is left
// out with a line on standard output, so three parameters of which one is null come back as two.
std::vector<AnalyticsParameter> AnalyticsManager::ConvertToFirebaseParameters(const EventParameters& parameters) {
    std::vector<AnalyticsParameter> out;
    out.reserve(parameters.Size());
    for (const auto& [key, value] : parameters) {
        struct Visitor {
            const std::string& key;
            std::vector<AnalyticsParameter>& out;
            void operator()(std::int32_t v) const { out.emplace_back(key, static_cast<std::int64_t>(v)); }
            void operator()(std::int64_t v) const { out.emplace_back(key, v); }
            void operator()(float v) const { out.emplace_back(key, static_cast<double>(v)); }
            void operator()(double v) const { out.emplace_back(key, v); }
            void operator()(const std::string& v) const { out.emplace_back(key, v); }
            void operator()(bool v) const { out.emplace_back(key, static_cast<std::int64_t>(v ? 1 : 0)); }
            void operator()(std::nullptr_t) const { Unsupported(); }
            void operator()(const EventJson&) const { Unsupported(); }
            void Unsupported() const { std::cout << "Unsupported type for key '" << key << "'" << std::endl; }
        };
        std::visit(Visitor{key, out}, value);
    }
    return out;
}

void AnalyticsManager::LogEventParentApp(const std::string& eventName, EventParameters eventParameters) {
    using Platform::Application::BuildSettings;
    Log::Info("--> LogEventParentApp: " + eventName);
    QueryParameters query = {{"firebase_app_id", BuildSettings::Get("firebase_app_id")}, {"api_secret", BuildSettings::Get("api_secret")}};
    // The id may arrive after this object is destroyed, so the callback keeps a handle it can test
    // instead of a bare `this`.
    Platform::Engine::Handle<AnalyticsManager> self(this);
    AnalyticsService::Current().GetAnalyticsInstanceIdAsync().ContinueWithOnMainThread(
        [self, eventName, eventParameters = std::move(eventParameters), query = std::move(query)](const Platform::Packages::AnalyticsInstanceIdResult& result) {
            if (result.faulted) {
                Log::Error("--> Error retrieving Analytics Instance ID: " + result.error);
                return;
            }
            // An answer without an id ends the send here, because `app_instance_id` would have
            // nothing to hold.
            if (!result.id) return;
            // The manager went away while the id was on its way: nothing is left to send it.
            if (!self) return;
            nlohmann::ordered_json event = {{"name", eventName}, {"params", eventParameters.ToJson()}};
            // Each request carries a single event, though `events` is a list: {"app_instance_id":
            // ..., "events": [{"name": ..., "params": ...}]}.
            const nlohmann::ordered_json payload = {{"app_instance_id", *result.id}, {"events", nlohmann::ordered_json::array({std::move(event)})}};
            const std::string json = Compact(payload);
            Log::Info("--> Start sending event to main app: " + json);
            self->StartCoroutine(self->PostRequest(BuildSettings::Get("measurement_endpoint"), json, query));
        });
}

// The arguments are taken by value because the coroutine suspends at `co_await` and may resume
// long after its caller has returned; references to the caller's strings could dangle by then.
Platform::Engine::Routine AnalyticsManager::PostRequest(std::string url, std::string json, std::optional<QueryParameters> queryParams) {
    using namespace Platform::Web;
    // An address that already has a query is extended: "a?v=1" gets "&" before the pairs, while
    // plain "a" gets "?".
    if (queryParams && !queryParams->empty()) url += (url.find('?') == std::string::npos ? "?" : "&") + Url::Query(*queryParams);
    WebRequest request = WebRequest::Post(std::move(url), std::move(json));
    request.SetRequestHeader("Content-Type", "application/json");
    co_await request.SendWebRequest();
    if (request.Result() == WebResult::Success) {
        Log::Info("--> Success: " + request.Text());
    } else {
        Log::Info("--> Error: " + request.Text());
        Log::Error("Error: " + request.Error());
    }
}

}  // namespace Brio
