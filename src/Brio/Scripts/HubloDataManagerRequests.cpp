// The three reports to the maker's servers and the routine that posts them. Bodies are
// encrypted and answers verified by the hub plug-in; the game holds no cipher code.
#include <exception>
#include <nlohmann/json.hpp>
#include <utility>

#include "Brio/Scripts/AdsManager.h"
#include "Brio/Scripts/HubBackendRecords.h"
#include "Brio/Scripts/HubloDataManager.h"
#include "Platform/Packages/AdsSdk.h"
#include "Platform/Application/BuildSettings.h"
#include "Platform/Application/Reachability.h"
#include "Platform/Engine/Log.h"
#include "Platform/Json/JsonRecord.h"
#include "Platform/Web/WebRequest.h"

namespace Brio {

namespace {

using Json = nlohmann::ordered_json;
using Platform::Application::BuildSettings;
using Platform::Engine::Log;

// A text the callers gave may hold bytes that are not UTF-8; they are replaced rather than
// letting the report throw.
std::string Compact(const Json& j) { return Platform::Json::DumpCompact(j); }

// Both the reader and the setter go through this one function, which hands out a reference so that
// SetReachabilityProvider can assign to it. The static is built at the first call, so a provider
// may be set from any point of start-up. An empty function means that none is set.
std::function<NetworkReachability()>& ReachabilityProvider() {
    static std::function<NetworkReachability()> provider;
    return provider;
}

// With no game on fire stored the answer is false: the optional is tested before it is compared
// with this game's own bundle.
bool IsOnFire() {
    const std::optional<std::string> onFire = HubloDataManager::GetCurrentGameOnFire();
    return onFire && *onFire == HubloDataManager::CurrentGameBundle();
}

// The outer body around the encrypted inner text; a failed encryption sends "data" as "".
std::string Wrap(const std::string& userId, const std::string& inner) {
    // The inner report is JSON turned into text, encrypted, and then carried as a string member of
    // a second JSON object, so the server has to parse twice. The user id stands outside the
    // encrypted part, as "" when the caller has none.
    APIRequestBodyObject outer;
    outer.user = userId;
    outer.data = HubloDataManager::GetEncryptedData(inner, HubloDataManager::ClientPublicKey()).value_or("");
    return outer.ToJson();
}

// Callbacks are optional here: SendAdsRevenue passes nullptr, and calling an empty std::function
// would throw std::bad_function_call.
void Reply(const HubloDataManager::ResponseCallback& callback, const std::optional<std::string>& value) {
    if (callback) callback(value);
}


// Who a counted report goes out as, with the log lines the reports share; none when it must not
// go out (no identity at all, or no network).
struct Identity {
    std::optional<std::string> userId;
    std::optional<std::string> refCode;
};

// One of the two ids is enough. With no user id and the ref code "abc" the report goes out, and
// the callers put "" for the missing one. Callers must test the result before they build a body.
std::optional<Identity> ReportingIdentity() {
    Identity id{HubloDataManager::GetUserID(), HubloDataManager::GetRefCode()};
    if (!id.userId && !id.refCode) return std::nullopt;
    Log::Info("--> UserID: " + id.userId.value_or("") + "; RefCode: " + id.refCode.value_or(""));
    Log::Info(std::string("--> Reachability: ") + ToString(HubloDataManager::InternetReachability()));
    // Read again: the network may have gone since the line above.
    if (HubloDataManager::InternetReachability() == NetworkReachability::NotReachable) return std::nullopt;
    return id;
}

}  // namespace

const char* ToString(NetworkReachability reachability) {
    // There is no default case, so a compiler that checks enum switches can point out a new
    // enumerator left out here. The return below the switch covers a value outside the
    // enumeration.
    switch (reachability) {
        case NetworkReachability::NotReachable: return "NotReachable";
        case NetworkReachability::ReachableViaCarrierDataNetwork: return "ReachableViaCarrierDataNetwork";
        case NetworkReachability::ReachableViaLocalAreaNetwork: return "ReachableViaLocalAreaNetwork";
    }
    return "NotReachable";
}

// The members are sent in the order written here because Json is ordered_json; the plain
// nlohmann::json sorts by key and would put "data" before "user". The same holds for the three
// bodies below.
std::string APIRequestBodyObject::ToJson() const { return Compact(Json{{"user", user}, {"data", data}}); }

std::string APIRequestUpdateCounterBodyObject::ToJson() const {
    return Compact(Json{{"ref_code", ref_code}, {"action", action}, {"on_fire", on_fire}, {"multiplier", multiplier}});
}

std::string APIRequestAdsInfoBodyObject::ToJson() const {
    return Compact(Json{{"user_id", user_id},
                        {"adUnitIdentifier", adUnitIdentifier},
                        {"customData", customData},
                        {"action", action},
                        {"on_fire", on_fire},
                        {"multiplier", multiplier}});
}

std::string APIRequestAdsRevenueBodyObject::ToJson() const {
    return Compact(Json{{"user_id", user_id},
                        {"ref_code", ref_code},
                        {"country", country},
                        {"currency", currency},
                        {"reward", reward},
                        {"event_id", event_id},
                        {"on_fire", on_fire}});
}

// A provider that was set wins over the platform's own reading. Otherwise the platform's link is
// mapped: Wi-Fi and wired both count as the local network, and a value outside the cases reads as
// not reachable.
NetworkReachability HubloDataManager::InternetReachability() {
    const auto& provider = ReachabilityProvider();
    if (provider) return provider();
    switch (Platform::Application::Reachability::Current()) {
        case Platform::Application::NetworkLink::None: return NetworkReachability::NotReachable;
        case Platform::Application::NetworkLink::Mobile: return NetworkReachability::ReachableViaCarrierDataNetwork;
        case Platform::Application::NetworkLink::WiFi:
        case Platform::Application::NetworkLink::Wired: return NetworkReachability::ReachableViaLocalAreaNetwork;
    }
    return NetworkReachability::NotReachable;
}

// Passing an empty function removes the provider, and InternetReachability goes back to the
// platform's reading.
void HubloDataManager::SetReachabilityProvider(std::function<NetworkReachability()> provider) {
    ReachabilityProvider() = std::move(provider);
}

// Gathers the identity, builds the inner body, wraps it and leaves the posting to a coroutine. The
// callback therefore gets its answer later from PostRequest, except when there is no identity or
// network: then it is called with none before this method returns.
void HubloDataManager::UpdateCounter(const std::string& action, ResponseCallback callback, std::int32_t multiplier) {
    Log::Info("--> UpdateCounter");
    const std::optional<Identity> identity = ReportingIdentity();
    if (!identity) return Reply(callback, std::nullopt);
    // These refer into the local `identity`, which lives to the end of the method; the body and
    // Wrap use the texts before that.
    const std::optional<std::string>& userId = identity->userId;
    const std::optional<std::string>& refCode = identity->refCode;

    APIRequestUpdateCounterBodyObject body;
    body.ref_code = refCode.value_or("");
    body.action = action;
    // The on-fire state is taken when the report is built, so a change while the request is on its
    // way does not alter it.
    body.on_fire = IsOnFire();
    body.multiplier = multiplier;
    const std::string json = Wrap(userId.value_or(""), body.ToJson());
    // The callback may be moved away here because the early return above was the other place that
    // used it. "/hallOfFame" is appended to the configured address as it stands.
    StartCoroutine(PostRequest(BuildSettings::Get("hub_backend_url") + "/hallOfFame", json, std::move(callback)));
}

// Works as UpdateCounter does, with two differences: the address comes whole from its own setting,
// with no path appended, and the inner body carries the user id instead of the ref code. A player
// known by ref code alone is thus reported with user_id "".
void HubloDataManager::UpdateCounterWithAdInfo(const std::string& action, const std::string& adUnitIdentifier,
                                               const std::string& customData, ResponseCallback callback, std::int32_t multiplier) {
    Log::Info("--> SendAdInfo");
    const std::optional<Identity> identity = ReportingIdentity();
    if (!identity) return Reply(callback, std::nullopt);
    const std::optional<std::string>& userId = identity->userId;

    APIRequestAdsInfoBodyObject body;
    body.user_id = userId.value_or("");
    body.adUnitIdentifier = adUnitIdentifier;
    body.customData = customData;
    body.action = action;
    body.on_fire = IsOnFire();
    body.multiplier = multiplier;
    const std::string json = Wrap(userId.value_or(""), body.ToJson());
    StartCoroutine(PostRequest(BuildSettings::Get("ad_reward_url"), json, std::move(callback)));
}

// Does not go through ReportingIdentity: it applies the same rule that one id is enough, but does
// not ask for the network first. With no connection the request is still started, and its failure
// ends in PostRequest's log, as there is no callback to tell.
void HubloDataManager::SendAdsRevenue(const AdInfo& adInfo) {
    Log::Info("--> SendAdsRevenue");
    const std::optional<std::string> userId = GetUserID();
    const std::optional<std::string> refCode = GetRefCode();
    if (!userId && !refCode) return;

    APIRequestAdsRevenueBodyObject body;
    body.user_id = userId.value_or("");
    body.ref_code = refCode.value_or("");
    body.country = Platform::Packages::AdsSdk::Current().Settings().countryCode;
    body.reward = adInfo.Revenue;
    // The event is identified by the advertisement's unit, or "" when the advertisement names
    // none.
    body.event_id = adInfo.AdUnitIdentifier.value_or("");
    body.on_fire = IsOnFire();
    const std::string json = Wrap(userId.value_or(""), body.ToJson());
    StartCoroutine(PostRequest(BuildSettings::Get("hub_backend_url") + "/pre_ads", json, nullptr));
}

// Sorts an answer into a value or a failure text. {"ok":true} has no "data" and comes back whole
// as the value; {"data":5} is a failure; {"data":"..."} is decrypted. When decryption gives none,
// the failure text stays empty, so callers must be ready for no value without a failure.
HubloDataManager::BackendAnswer HubloDataManager::ReadBackendAnswer(const std::string& text) {
    // The last argument turns exceptions off: text that is not JSON gives a discarded value, which
    // the next line tests, instead of throwing inside the coroutine.
    const Json answer = Json::parse(text, nullptr, false);
    if (answer.is_discarded() || !answer.is_object()) return {std::nullopt, "the answer is not a JSON object"};
    const auto data = answer.find("data");
    if (data == answer.end()) return {text, ""};
    if (!data->is_string()) return {std::nullopt, "the answer's \"data\" is not a string"};
    std::optional<std::string> plain = GetDecryptedData(data->get<std::string>(), ServerPublicKey());
    Log::Info("--> decryptedResponse: " + plain.value_or(""));
    return {std::move(plain), ""};
}

// The parameters are taken by value so that they live in the coroutine's frame. The methods that
// start it return while the request is still running, and references to their locals would then
// dangle.
Platform::Engine::Routine HubloDataManager::PostRequest(std::string url, std::string json, ResponseCallback callback) {
    Platform::Web::WebRequest request = Platform::Web::WebRequest::Post(std::move(url), std::move(json));
    request.SetRequestHeader("Content-Type", "application/json");
    request.SetRequestHeader("x-api-token", BuildSettings::Get("api_token"));
    co_await request.SendWebRequest();

    // Whatever goes wrong on the way, the caller hears exactly once.
    std::string failure;
    if (request.Result() != Platform::Web::WebResult::Success) {
        failure = request.Error();
    } else {
        BackendAnswer answer = ReadBackendAnswer(request.Text());
        // An empty failure text, not the presence of a value, marks an answer that could be read.
        // The co_return in this branch keeps the code below from calling the callback a second
        // time.
        if (answer.failure.empty()) {
            Reply(callback, answer.value);
            co_return;
        }
        failure = std::move(answer.failure);
    }
    // Both kinds of failure meet here, a request that did not succeed and an answer that could not
    // be read, so they are logged alike and the callback gets none.
    Log::Info("--> Error: " + request.Text());
    Log::Error("Error: " + failure);
    Reply(callback, std::nullopt);
}

}  // namespace Brio
