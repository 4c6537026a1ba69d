/*
 * Wraps the hub plug-in's static Java methods and builds the game's session tracking and
 * cross-promotion on top of them. The plug-in operations run inside Guarded, which turns an
 * exception into a fixed fallback value, and then journal their result. Game selection joins the
 * hub's data with the remote configuration by bundle. The one live instance holds the foreground
 * state and the heartbeat routine, and both lead to analytics events.
 */
#include "Brio/Scripts/HubloDataManager.h"

#include <algorithm>
#include <array>

#include "Brio/Scripts/AnalyticsManager.h"
#include "Brio/Scripts/ConfigurationManager.h"
#include "Brio/Scripts/GameAnalytics.h"
#include "Brio/Scripts/HubloGamesConfigurationsArrayWrapper.h"
#include "Platform/AndroidBridge/Cryptography.h"
#include "Platform/Application/BuildSettings.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Journal.h"
#include "Platform/Engine/Log.h"
#include "Platform/Engine/SingleInstance.h"
#include "Platform/Engine/Time.h"

namespace Brio {

using Platform::AndroidBridge::AndroidJavaClass;
using Platform::AndroidBridge::AndroidJavaObject;
using Text = std::optional<std::string>;

namespace {


// Folds an empty text into none, so callers have a single absent state to test for.
Text NoneIfEmpty(Text t) { return t && !t->empty() ? std::move(t) : std::nullopt; }

nlohmann::ordered_json JournalText(const Text& t) { return t ? nlohmann::ordered_json(*t) : nlohmann::ordered_json(nullptr); }

void Journal(const char* method, nlohmann::ordered_json result) {
    if (Platform::Engine::Journal::Enabled()) Platform::Engine::Journal::Record("hub", {{"method", method}, {"result", std::move(result)}});
}

// A failed plug-in call reads as none or false for the caller, and by design the debug log
// stays quiet about it (a phone without the hub app fails every call). What failed and why is
// not lost, though: the journal gets a `hub_error` line with the method and the reason.
void ReportFailure(const char* method, const std::string& why) {
    if (Platform::Engine::Journal::Enabled()) Platform::Engine::Journal::Record("hub_error", {{"method", method}, {"error", why}});
}

// One plug-in call named `method` with the failure reading `failed` for anything it raises.
template <class R, class Call>
R Guarded(const char* method, R failed, Call call) {
    // Android handles have to be fetched inside `call`, because the accessors can throw too and
    // only what runs here is caught. R is deduced from `failed`, so text operations name Text
    // explicitly; a bare std::nullopt would deduce the wrong type.
    try {
        return call();
    } catch (const std::exception& e) {
        ReportFailure(method, e.what());
    } catch (...) {
        ReportFailure(method, "an unknown error");
    }
    return failed;
}

}  // namespace

HubloDataManager* HubloDataManager::instance() { return Platform::Engine::SingleInstance<HubloDataManager>::Get(); }

std::string HubloDataManager::ClientPublicKey() { return Platform::Application::BuildSettings::Get("client_public_key"); }
std::string HubloDataManager::ServerPublicKey() { return Platform::Application::BuildSettings::Get("server_public_key"); }
std::string HubloDataManager::CurrentGameBundle() { return Platform::Application::BuildSettings::Get("package_identifier"); }

void HubloDataManager::Awake() {
    // A component that does not get the claim stops here, so its object is not marked to outlive a
    // scene change.
    if (!Platform::Engine::SingleInstance<HubloDataManager>::Claim(this)) return;
    Platform::Engine::GameObject::DontDestroyOnLoad(&gameObject());
}

void HubloDataManager::Start() {
    // On a phone the engine reports "running" once the component has started; the desktop
    // engine does not, so the component gives itself that first report.
    OnApplicationPause(false);
}

void HubloDataManager::OnDestroy() {
    Platform::Engine::SingleInstance<HubloDataManager>::Release(this);
}

void HubloDataManager::OnApplicationPause(bool isPaused) {
    if (!Platform::Engine::SingleInstance<HubloDataManager>::Is(this)) return;  // a duplicate on its way out
    // Only a change of state goes further. The stored state begins as true, so the false from
    // Start passes and opens one session; a second false then equals the stored state and ends
    // here.
    if (isPaused == isGamePaused) return;
    isGamePaused = isPaused;
    if (isPaused) return;
    SetLastPlayDate(CurrentGameBundle(), static_cast<double>(GameAnalytics::NowUnixSeconds()));
    if (AnalyticsManager* analytics = AnalyticsManager::instance()) analytics->LogEvent("new_session", EventParameters(), {AnalyticsTarget::Game});
}

// ---- Android accessors ----------------------------------------------------------------------

AndroidJavaObject HubloDataManager::GetCurrentActivity() { return AndroidJavaClass::CurrentActivity(); }

AndroidJavaObject HubloDataManager::GetContentResolver() { return GetCurrentActivity().Call<AndroidJavaObject>("getContentResolver"); }

AndroidJavaObject HubloDataManager::GetPackageManager() { return GetCurrentActivity().Call<AndroidJavaObject>("getPackageManager"); }

AndroidJavaClass HubloDataManager::GetContentProviderHelper() { return AndroidJavaClass(CONTENT_PROVIDER_HELPER); }

// ---- Plug-in operations ---------------------------------------------------------------------

Text HubloDataManager::GetUserID() {
    // An empty reply and a failed call both end as none. The journal tells them apart, since only
    // the failure adds a `hub_error` line before the result.
    Text t = Guarded<Text>("getUserId", std::nullopt, [] { return NoneIfEmpty(GetContentProviderHelper().CallStatic<Text>("getUserId", GetContentResolver())); });
    Journal("getUserId", JournalText(t));
    return t;
}

Text HubloDataManager::GetRefCode() {
    Text t = Guarded<Text>("getRefCode", std::nullopt, [] { return NoneIfEmpty(GetContentProviderHelper().CallStatic<Text>("getRefCode", GetContentResolver())); });
    Journal("getRefCode", JournalText(t));
    return t;
}

Text HubloDataManager::GetAllGames() {
    Text t = Guarded<Text>("getAllGames", std::nullopt, [] { return NoneIfEmpty(GetContentProviderHelper().CallStatic<Text>("getAllGames", GetContentResolver())); });
    // Only the length of the list is journalled, not its text.
    Journal("getAllGames", t ? nlohmann::ordered_json(t->size()) : nlohmann::ordered_json(nullptr));
    return t;
}

Text HubloDataManager::GetCurrentGameOnFire() {
    Text t = Guarded<Text>("getCurrentGameOnFire", std::nullopt, [] {
        return NoneIfEmpty(GetContentProviderHelper().CallStatic<Text>("getCurrentGameOnFire", GetContentResolver()));
    });
    Journal("getCurrentGameOnFire", JournalText(t));
    return t;
}

Text HubloDataManager::SetNextGameOnFire(const std::string& currentGameBundle, double value) {
    Text t = Guarded<Text>("setNextGameOnFire", std::nullopt, [&] {
        return NoneIfEmpty(GetContentProviderHelper().CallStatic<Text>("setNextGameOnFire", currentGameBundle, value, GetContentResolver()));
    });
    Journal("setNextGameOnFire", JournalText(t));
    return t;
}

bool HubloDataManager::SetInterstitialDate(const std::string& currentGameBundle, double value, double cycleDuration) {
    // False stands for a refusal by the plug-in as well as for a failed call, so a failure never
    // allows an on-fire period.
    const bool flag = Guarded("setInterstitialDate", false, [&] {
        return GetContentProviderHelper().CallStatic<bool>("setInterstitialDate", currentGameBundle, value, cycleDuration, GetContentResolver());
    });
    Journal("setInterstitialDate", flag);
    return flag;
}

void HubloDataManager::SetLastPlayDate(const std::string& currentGameBundle, double value) {
    const bool done = Guarded("setLastPlayDate", false, [&] {
        GetContentProviderHelper().CallStatic("setLastPlayDate", currentGameBundle, value, GetContentResolver());
        // The Java call's result is not read; reaching this line is what counts as success, and
        // the fallback false marks a failure in the journal.
        return true;
    });
    Journal("setLastPlayDate", done);
}

bool HubloDataManager::IsVPNEnabled() {
    // This call takes the activity, where the data calls take the content resolver. A failure
    // reads as no VPN.
    const bool flag = Guarded("isVPNEnabled", false, [] { return GetContentProviderHelper().CallStatic<bool>("isVPNEnabled", GetCurrentActivity()); });
    Journal("isVPNEnabled", flag);
    return flag;
}

Text HubloDataManager::GetEncryptedData(const std::string& stringToEncrypt, const std::string& keyString) {
    Text t = Guarded<Text>("encrypt", std::nullopt, [&] { return GetContentProviderHelper().CallStatic<Text>("encrypt", stringToEncrypt, keyString); });
    // The journal gets a flag instead of the text, and an empty cipher text is recorded as false
    // although the caller still receives it.
    Journal("encrypt", t && !t->empty());
    return t;
}

Text HubloDataManager::GetDecryptedData(const std::string& stringToDecrypt, const std::string& keyString) {
    Text t = Guarded<Text>("decrypt", std::nullopt, [&] { return GetContentProviderHelper().CallStatic<Text>("decrypt", stringToDecrypt, keyString); });
    // Unlike for encryption, an empty plain text counts as a success here; only none is recorded
    // as false.
    Journal("decrypt", t.has_value());
    return t;
}

// ---- Launching other apps -------------------------------------------------------------------

std::optional<AndroidJavaObject> HubloDataManager::GetLaunchIntent(const std::string& packageName, const AndroidJavaObject& packageManager) {
    try {
        AndroidJavaObject intent = packageManager.Call<AndroidJavaObject>("getLaunchIntentForPackage", packageName);
        // A Java null arrives as a handle, not as an exception. Turning it into none lets callers
        // handle a missing intent and a failed call with one test.
        if (intent.IsNull()) return std::nullopt;
        return intent;
    } catch (...) {
        return std::nullopt;
    }
}

bool HubloDataManager::CanOpenURL(const std::string& value) {
    // GetPackageManager runs as an argument, outside the try block of GetLaunchIntent, so it is
    // Guarded that catches its failure.
    const bool can = Guarded("getLaunchIntentForPackage", false, [&] { return GetLaunchIntent(value, GetPackageManager()).has_value(); });
    Journal("canOpenURL", can);
    return can;
}

void HubloDataManager::LaunchApp(const std::string& value, const std::optional<std::string>& key, const std::optional<std::string>& keyValue) {
    std::optional<AndroidJavaObject> intent = GetLaunchIntent(value, GetPackageManager());
    if (!intent) return;
    // On a phone the engine would report a failed start and carry on; here an exception would
    // end the game, so it is reported the same way instead.
    try {
        // putExtra changes the intent itself and returns the same one, so the returned handle can
        // be dropped. If either text is missing or empty, the app starts without the extra.
        if (key && !key->empty() && keyValue && !keyValue->empty()) intent->Call<AndroidJavaObject>("putExtra", *key, *keyValue);
        GetCurrentActivity().Call("startActivity", *intent);
        Journal("launchApp", value);
    } catch (const std::exception& e) {
        Platform::Engine::Log::Error(std::string("--> LaunchApp: ") + e.what());
        Journal("launchApp", nullptr);
    }
}

// ---- Selection and tokens -------------------------------------------------------------------

namespace {
std::optional<std::vector<HubloGameConfiguration>> RemoteGames() {
    const ConfigurationManager* config = ConfigurationManager::instance();
    // No live manager reads the same as a configuration without a list, and both selection methods
    // then return nothing.
    return config ? config->HubloGamesConfigurations() : std::nullopt;
}
}  // namespace

std::optional<HubloGameConfiguration> HubloDataManager::GetNextGameToPlay() {
    const Text onFire = GetCurrentGameOnFire();
    if (!onFire) return std::nullopt;
    std::optional<std::vector<HubloGameConfiguration>> remote = RemoteGames();
    if (!remote) return std::nullopt;
    for (HubloGameConfiguration& g : *remote) {
        // `onFire` holds a value at this point, so a record without a bundle cannot match. The
        // first match wins and can be moved out, as the list is a local copy.
        if (g.bundle == onFire) return std::move(g);
    }
    return std::nullopt;
}

std::vector<HubloGameConfiguration> HubloDataManager::GetOtherGamesToPlay() {
    const Text onFire = GetCurrentGameOnFire();
    if (!onFire) return {};
    const Text hubList = GetAllGames();
    if (!hubList) return {};
    Platform::Json::Report report;
    std::string error;
    const std::optional<HubloGamesConfigurationsArrayWrapper> hub = HubloGamesConfigurationsArrayWrapper::FromListText(*hubList, report, error);
    if (!hub || !hub->configurations) return {};
    const std::optional<std::vector<HubloGameConfiguration>> remote = RemoteGames();
    if (!remote) return {};

    std::vector<HubloGameConfiguration> candidates;
    for (const HubloGameConfiguration& h : *hub->configurations) {
        // The game on fire is left out because GetNextGameToPlay is the method that delivers it.
        if (!h.bundle || h.bundle == onFire) continue;
        // A game the remote list does not know has nothing to show; it is left out.
        const auto known = std::find_if(remote->begin(), remote->end(), [&](const HubloGameConfiguration& r) { return r.bundle == h.bundle; });
        if (known == remote->end()) continue;
        HubloGameConfiguration candidate = *known;
        // The rest of the record comes from the remote list; the date must be the hub's, because
        // the sort below ranks by it.
        candidate.lastPlayDate = h.lastPlayDate;
        candidates.push_back(std::move(candidate));
    }
    // Being stable, the sort keeps the hub's order among games with equal dates. Dates 30, 10, 20,
    // 10 become 10, 10, 20, 30, and the cut to three then drops 30. Cutting before sorting could
    // lose the least recently played game.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const HubloGameConfiguration& a, const HubloGameConfiguration& b) { return a.lastPlayDate < b.lastPlayDate; });
    if (candidates.size() > 3) candidates.resize(3);
    return candidates;
}

std::string HubloDataManager::GenerateRandomStringUsingMD5(int length) {
    std::array<std::uint8_t, 16> bytes{};
    Platform::AndroidBridge::Cryptography::RandomBytes(bytes);
    const std::array<std::uint8_t, 16> digest = Platform::AndroidBridge::Cryptography::Md5(bytes);
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(32);
    for (std::uint8_t b : digest) {
        // High half first, so the byte 0xA7 becomes "A7" and the 16 digest bytes fill the 32
        // reserved characters.
        text += kHex[b >> 4];
        text += kHex[b & 0x0f];
    }
    // The clamp has to come before the cast, since a negative length would turn into a huge
    // unsigned one. A length of -1 gives an empty text, 40 gives all 32 digits.
    return text.substr(0, static_cast<std::size_t>(std::clamp(length, 0, 32)));
}

// ---- Session heartbeat ----------------------------------------------------------------------

void HubloDataManager::StartSending2MinEvents() {
    // The handle is the guard against a second routine, which would double every beat.
    if (heartbeatRoutine.IsRunning()) return;
    heartbeatRoutine = StartCoroutine(Schedule2MinEventSending(TWO_MIN_EVENT_INTERVAL));
}

Platform::Engine::Routine HubloDataManager::Schedule2MinEventSending(float delay) {
    using Platform::Engine::Time;
    // Each wait aims at the next multiple of `delay` from the start, not at `delay` after the
    // frame that happened to resume it, so the beats do not drift by a frame each time.
    double due = Time::TimeSeconds();
    for (;;) {
        due += static_cast<double>(delay);
        // With a start at 10 and a delay of 120 the first beat is due at 130. If the frame resumes
        // at 130.02, the next wait is 250 - 130.02 = 119.98 seconds. The subtraction is done in
        // double and only the short remainder is narrowed to float, so precision does not suffer
        // as game time grows.
        co_await Platform::Engine::Wait{static_cast<float>(due - Time::TimeSeconds())};
        // Counts beats raised, not delivered: the number rises even when no analytics manager is
        // there to take the event.
        ++heartbeatsSent;
        GameAnalytics::Log2MinEvent();
    }
}

}  // namespace Brio
