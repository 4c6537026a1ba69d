#include "Kestrel Core/Modules/Initialiser/Scripts/Initialiser.h"

#include <ctime>

#include "Brio/Scripts/AdsManager.h"
#include "Brio/Scripts/AnalyticsManager.h"
#include "Brio/Scripts/ConfigurationManager.h"
#include "Brio/Scripts/HubloDataManager.h"
#include "Platform/Application/BuildSettings.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Log.h"
#include "Platform/Engine/ObjectTemplates.h"
#include "Platform/Prefs/Prefs.h"
#include "Platform/TemplateCore/LoadingScreen.h"
#include "Platform/TemplateCore/SaveController.h"
#include "Platform/UI/Canvas.h"

namespace Kestrel {

using Platform::Application::BuildSettings;
using Platform::Engine::GameObject;
using Platform::Engine::Handle;
using Platform::Engine::Log;
using Platform::Engine::ObjectTemplates;
using Platform::Packages::RemoteConfig;
using Platform::Packages::RemoteConfigFetchStatus;

namespace {

Handle<Platform::UI::Canvas> g_systemCanvas;
Handle<GameObject> g_initialiserObject;
bool g_isInitialized = false;
bool g_isStartInitialized = false;
std::shared_ptr<const ProjectInitSettings> g_initSettings;

// The default date-time text of the logs: UTC, to the second.
std::string DateTimeText(std::int64_t unixSeconds) {
    const std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &tm);
    return text;
}

bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// 8-4-4-4-12 hexadecimal digits.
bool IsUuid(std::string_view s) {
    if (s.size() != 36) return false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? s[i] != '-' : !IsHex(s[i])) return false;
    }
    return true;
}

// The armour of a PEM public key around base64 text; the key itself is parsed where it is used.
bool LooksLikePemPublicKey(std::string_view s) {
    constexpr std::string_view begin = "-----BEGIN PUBLIC KEY-----";
    constexpr std::string_view end = "-----END PUBLIC KEY-----";
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.remove_suffix(1);
    if (s.size() < begin.size() + end.size() + 4 || !s.starts_with(begin) || !s.ends_with(end)) return false;
    for (char c : s.substr(begin.size(), s.size() - begin.size() - end.size())) {
        const bool base64 = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/' || c == '=';
        if (!base64 && c != '\n' && c != '\r') return false;
    }
    return true;
}

// A malformed setting does not stop the game: the feature that needs it stays off, and the
// log says which setting to fix. Empty keys and token are a build without a hub backend.
void CheckHubSettings() {
    for (const char* key : {"client_public_key", "server_public_key"}) {
        const std::string value = BuildSettings::Get(key);
        if (!value.empty() && !LooksLikePemPublicKey(value)) {
            Log::Error(std::string("--> Build setting ") + key + " is not a PEM public key; hub backend reports cannot be sent");
        }
    }
    const std::string token = BuildSettings::Get("api_token");
    if (!token.empty() && !IsUuid(token)) Log::Error("--> Build setting api_token is not in UUID form; the hub backend will refuse reports");
}

std::string CheckedAdUnit(const char* key) {
    std::string id = BuildSettings::Get(key);
    if (Initialiser::IsValidAdUnitId(id)) return id;
    Log::Error(std::string("--> Build setting ") + key + " is not an ad unit id (16 lower-case hexadecimal digits); that ad unit stays off");
    return {};
}

}  // namespace

Platform::UI::Canvas* Initialiser::SystemCanvas() { return g_systemCanvas.Get(); }
GameObject* Initialiser::InitialiserObject() { return g_initialiserObject.Get(); }
bool Initialiser::IsInititalized() { return g_isInitialized; }
bool Initialiser::IsStartInitialized() { return g_isStartInitialized; }
const ProjectInitSettings* Initialiser::InitSettings() { return g_initSettings.get(); }

void Initialiser::ResetStatics() {
    g_systemCanvas.Reset();
    g_initialiserObject.Reset();
    g_isInitialized = false;
    g_isStartInitialized = false;
    g_initSettings.reset();
}

bool Initialiser::IsValidAdUnitId(std::string_view id) {
    if (id.size() != 16) return false;
    for (char c : id) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

void Initialiser::Awake() {
    screenSettings.Apply();
    RegisterInvokable("CheckIfAvailable", [this] { CheckIfAvailable(); });
    if (g_isInitialized) return;
    g_isInitialized = true;
    g_initSettings = initSettings;
    g_systemCanvas = systemCanvas;
    g_initialiserObject = &gameObject();
    // The UI's pointer routing is the world's own event system on this engine: nothing to add
    // to the event-system object.
    GameObject::DontDestroyOnLoad(&gameObject());
    if (initSettings) initSettings->Init(gameObject());
    // The values activated in an earlier run are in force from the first read on.
    RemoteConfig::Instance().Load();
    CheckHubSettings();
}

void Initialiser::Start() {
    if (!Brio::AnalyticsManager::instance()) ObjectTemplates::Instantiate(analyticsManager);
    if (!Brio::AdsManager::instance()) {
        ObjectTemplates::Instantiate(adsManager);
        InitializeAdsManager();
    }
    if (!Brio::ConfigurationManager::instance()) ObjectTemplates::Instantiate(configurationManager);
    if (!Brio::HubloDataManager::instance()) ObjectTemplates::Instantiate(hubloDataManager);
    FetchDataAsync();
}

void Initialiser::InitializeAdsManager() {
    Brio::AdsManager* ads = Brio::AdsManager::instance();
    if (!ads) return;
    const std::string interstitial = CheckedAdUnit(INTERSTITIAL_AD_UNIT_KEY);
    const std::string banner = CheckedAdUnit(BANNER_AD_UNIT_KEY);
    const std::string rewarded = CheckedAdUnit(REWARDED_AD_UNIT_KEY);
    ads->Initialize(interstitial, banner, rewarded, Brio::InterstitialLogicType::OnLevelStart);
}

void Initialiser::OnDestroy() {
    // Any start-up component: the next one created runs the one-time set-up again. The
    // managers and the requested scene load live on.
    g_isInitialized = false;
}

void Initialiser::FetchDataAsync() {
    Log::Info("Fetching data...");
    // The player waits for the fetch in front of the loading screen's look, which the game
    // scene's load then carries on.
    if (!g_isStartInitialized) Platform::TemplateCore::LoadingScreen::ShowCover();
    Handle<Initialiser> self(this);
    RemoteConfig::Instance().FetchAsync(0, [self](RemoteConfigFetchStatus status) {
        if (self) self->FetchComplete(status);
    });
}

void Initialiser::FetchComplete(RemoteConfigFetchStatus status) {
    // The service never cancels a fetch; a failed or throttled one ends as faulted.
    if (status == RemoteConfigFetchStatus::Success) {
        Log::Info("Fetch completed successfully!");
    } else {
        Log::Warning("Fetch encountered an error.");
    }
    Invoke("CheckIfAvailable", 0.0f);

    RemoteConfig& config = RemoteConfig::Instance();
    const Platform::Packages::RemoteConfigFetchInfo info = config.Info();
    if (config.FetchInFlight()) {
        Log::Info("Latest Fetch call still pending.");
        return;
    }
    switch (info.lastFetchStatus) {
        case RemoteConfigFetchStatus::Success: {
            config.Activate();
            Log::Info("ad_setup: " + config.GetValue("ad_setup").value_or(""));
            Log::Info("Remote data loaded and ready (last fetch time " + DateTimeText(info.lastFetchTime) + ").");
            break;
        }
        case RemoteConfigFetchStatus::Throttled: Log::Warning("Fetch throttled until " + DateTimeText(info.throttledEndTime)); break;
        case RemoteConfigFetchStatus::Failure: Log::Warning("Fetch failed for unknown reason"); break;
        case RemoteConfigFetchStatus::NoFetchYet: break;
    }
}

void Initialiser::CheckIfAvailable() { Initialise(true); }

void Initialiser::Initialise(bool loadingScene) {
    if (g_isStartInitialized) return;
    g_isStartInitialized = true;
    Handle<Initialiser> self(this);
    auto loaded = [self] {
        if (self) self->OnGameSceneLoaded();
    };
    if (loadingScene) {
        Platform::TemplateCore::LoadingScreen::LoadScene(gameSceneName, loaded);
    } else {
        Platform::TemplateCore::LoadingScreen::LoadSceneSimple(gameSceneName, loaded);
    }
}

void Initialiser::OnGameSceneLoaded() {
    if (Brio::AdsManager* ads = Brio::AdsManager::instance()) ads->ShowBannerAd();
}

void Initialiser::OnApplicationFocus(bool hasFocus) {
    if (hasFocus) return;
    Platform::TemplateCore::SaveController::Save();
    Platform::Prefs::Prefs::Save();
}

void Initialiser::OnApplicationQuit() {
    Platform::TemplateCore::SaveController::Save();
    Platform::Prefs::Prefs::Save();
}

}  // namespace Kestrel
