// The bridge to the maker's hub app: identity, the game list, the game on fire, play and
// interstitial dates, VPN state and the ciphers, all through the hub plug-in's Java class;
// launching other apps; choosing the games the cross-promotion shows; one-time tokens; the
// foreground tracking (last play date and "new_session") and the two-minute session routine.
//
// Every plug-in operation asks the plug-in afresh and never raises: a failure of the bridge or
// the plug-in reads as none (texts), false (flags) or nothing, and is not logged.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Brio/Scripts/HubloGameConfiguration.h"
#include "Brio/Scripts/NetworkReachability.h"
#include "Platform/AndroidBridge/AndroidJavaClass.h"
#include "Platform/AndroidBridge/AndroidJavaObject.h"
#include "Platform/Engine/Component.h"
#include "Platform/Engine/Routine.h"

namespace Brio {

struct AdInfo;

class HubloDataManager : public Platform::Engine::Component {
public:
    using AndroidJavaClass = Platform::AndroidBridge::AndroidJavaClass;
    using AndroidJavaObject = Platform::AndroidBridge::AndroidJavaObject;

    static constexpr float TWO_MIN_EVENT_INTERVAL = 120.0f;  // seconds of scaled game time
    static constexpr const char* CONTENT_PROVIDER_HELPER = "com.ferrox.androidplugin.ContentProviderHelper";
    static constexpr const char* HUB_APP_PACKAGE = "com.ferrox.hublo";

    static HubloDataManager* instance();

    // The RSA public keys (PEM) of the build settings "client_public_key" (encrypts request
    // bodies) and "server_public_key" (verifies response data).
    static std::string ClientPublicKey();
    static std::string ServerPublicKey();
    // This game's package name, as the application reports it.
    static std::string CurrentGameBundle();

    // Last pause state seen; the foreground tracking sets it. Starts paused, so the first
    // report that the app runs counts as a return to the foreground.
    bool isGamePaused = true;

    void Awake() override;
    // The engine's first "running" report for this component.
    void Start() override;
    void OnDestroy() override;
    // Each return to the foreground tells the hub this game's last play date and sends
    // "new_session"; repeated reports of the same state are ignored.
    void OnApplicationPause(bool isPaused) override;

    // ---- Plug-in operations ----------------------------------------------------------------
    // None when the text is empty or absent.
    static std::optional<std::string> GetUserID();
    static std::optional<std::string> GetRefCode();
    // The hub's game list: the text of a JSON array of game records.
    static std::optional<std::string> GetAllGames();
    // The package name of the game on fire.
    static std::optional<std::string> GetCurrentGameOnFire();
    // `value`: Unix seconds at which the new on-fire period ends. Returns the plug-in's text.
    static std::optional<std::string> SetNextGameOnFire(const std::string& currentGameBundle, double value);
    // `value`: now in Unix seconds; `cycleDuration` in seconds. True allows an on-fire period.
    static bool SetInterstitialDate(const std::string& currentGameBundle, double value, double cycleDuration);
    static void SetLastPlayDate(const std::string& currentGameBundle, double value);
    static bool IsVPNEnabled();
    // The cipher text exactly as the plug-in returns it (empty stays empty); none on failure.
    static std::optional<std::string> GetEncryptedData(const std::string& stringToEncrypt, const std::string& keyString);
    // The verified plain text exactly as returned; none when it does not verify or on failure.
    static std::optional<std::string> GetDecryptedData(const std::string& stringToDecrypt, const std::string& keyString);

    // ---- Android accessors (fresh handles each call; failures are not caught) ---------------
    static AndroidJavaObject GetCurrentActivity();
    static AndroidJavaObject GetPackageManager();
    static AndroidJavaClass GetContentProviderHelper();

    // ---- Launching other apps ----------------------------------------------------------------
    // The launch intent, or none when the package has none or the call fails.
    static std::optional<AndroidJavaObject> GetLaunchIntent(const std::string& packageName, const AndroidJavaObject& packageManager);
    // True exactly when `value` names an installed app that can be launched.
    static bool CanOpenURL(const std::string& value);
    // Starts the app `value`, with the string extra `key` = `keyValue` when both are given;
    // does nothing for a package without launch intent.
    void LaunchApp(const std::string& value, const std::optional<std::string>& key = std::nullopt,
                   const std::optional<std::string>& keyValue = std::nullopt);

    // ---- Selection and tokens ----------------------------------------------------------------
    // The remote configuration's record of the game on fire; none without a game on fire.
    std::optional<HubloGameConfiguration> GetNextGameToPlay();
    // Up to three of the hub's other games, least recently played first, with the remote
    // configuration's texts and the hub's last play dates.
    std::vector<HubloGameConfiguration> GetOtherGamesToPlay();
    // `length` (at most 32) upper-case hexadecimal digits of the MD5 of 16 random bytes.
    std::string GenerateRandomStringUsingMD5(int length);

    // ---- Session heartbeat -------------------------------------------------------------------
    // Starts the routine that sends "two_min_event" every two minutes of game time, once per
    // run: a second call while it runs does nothing.
    void StartSending2MinEvents();
    int HeartbeatsSent() const { return heartbeatsSent; }

    // ---- Hub backend reports (HubloDataManagerRequests.cpp) -----------------------------------
    // Receives the answer's plain text, or none on any failure; exactly once per request, on
    // the main thread.
    using ResponseCallback = std::function<void(const std::optional<std::string>&)>;
    // A counted action of the player, to the hub backend's "/hallOfFame".
    void UpdateCounter(const std::string& action, ResponseCallback callback, std::int32_t multiplier);
    // Registers a rewarded advertisement about to be shown, with its one-time token, at the
    // ad-reward registration service.
    void UpdateCounterWithAdInfo(const std::string& action, const std::string& adUnitIdentifier, const std::string& customData,
                                 ResponseCallback callback, std::int32_t multiplier);
    // The revenue of one paid impression, to "/pre_ads"; `country` is the country code of the
    // ad SDK's configuration. No answer is delivered.
    void SendAdsRevenue(const AdInfo& adInfo);
    // Posts `json` with the API token; start it on this object.
    Platform::Engine::Routine PostRequest(std::string url, std::string json, ResponseCallback callback);
    // What a successful answer gives the caller: the text itself when it has no "data", else
    // its "data" as the plug-in verifies it (none when that fails); `failure` says why an
    // answer is unusable and is empty otherwise.
    struct BackendAnswer {
        std::optional<std::string> value;
        std::string failure;
    };
    static BackendAnswer ReadBackendAnswer(const std::string& text);

    // The device's network state, read from the machine's interfaces at every call, unless a
    // provider (tests, tools) says otherwise. An empty provider restores the interfaces.
    static NetworkReachability InternetReachability();
    static void SetReachabilityProvider(std::function<NetworkReachability()> provider);

    std::string TypeName() const override { return "Brio::HubloDataManager"; }

private:
    static AndroidJavaObject GetContentResolver();

    Platform::Engine::Routine Schedule2MinEventSending(float delay);
    Platform::Engine::RoutineHandle heartbeatRoutine;
    int heartbeatsSent = 0;
};

}  // namespace Brio
