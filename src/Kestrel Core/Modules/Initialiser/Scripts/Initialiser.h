// Starts the application from the start-up scene: applies the screen settings, lets the
// start-up modules create their components, creates the single managers that live for the
// whole run, asks the remote configuration for fresh values and, once that fetch has ended
// (the service's own fetch timeout bounds the wait), loads the game scene behind the loading
// screen. The loading screen's cover shows from the start of the fetch. Afterwards it saves
// the game when the app loses focus.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "Kestrel Core/Modules/Initialiser/Scripts/ProjectInitSettings.h"
#include "Kestrel Core/Modules/Initialiser/Scripts/ScreenSettings.h"
#include "Platform/Engine/Component.h"
#include "Platform/Engine/Object.h"
#include "Platform/Packages/RemoteConfig.h"

namespace Platform::UI {
class Canvas;
}

namespace Kestrel {

class Initialiser : public Platform::Engine::Component {
public:
    // The build settings of the three ad units.
    static constexpr const char* INTERSTITIAL_AD_UNIT_KEY = "ad_unit_interstitial_id";
    static constexpr const char* BANNER_AD_UNIT_KEY = "ad_unit_banner_id";
    static constexpr const char* REWARDED_AD_UNIT_KEY = "ad_unit_rewarded_id";

    // ---- Scene data ------------------------------------------------------------------------
    std::shared_ptr<const ProjectInitSettings> initSettings;
    Platform::Engine::Handle<Platform::UI::Canvas> systemCanvas;
    Platform::Engine::Handle<Platform::Engine::GameObject> eventSystem;
    // Object templates of the managers.
    std::string adsManager = "AdsManager";
    std::string configurationManager = "ConfigurationManager";
    std::string hubloDataManager = "HubloDataManager";
    std::string analyticsManager = "AnalyticsManager";
    ScreenSettings screenSettings;
    // The scene that follows the start-up scene in the build's list.
    std::string gameSceneName = "Game";

    // ---- One set for the whole process ------------------------------------------------------
    static Platform::UI::Canvas* SystemCanvas();
    static Platform::Engine::GameObject* InitialiserObject();
    // Spelt so on purpose: the name the rest of the start-up code and its readers know.
    static bool IsInititalized();
    static bool IsStartInitialized();
    static const ProjectInitSettings* InitSettings();
    // A new world (a second app in one process, a test) starts from a fresh process state.
    static void ResetStatics();

    // 16 lower-case hexadecimal digits.
    static bool IsValidAdUnitId(std::string_view id);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    // Losing focus is the last moment a phone app is sure to run: the player's progress is
    // written then (and, on desktop, when the window closes or the process is told to end).
    void OnApplicationFocus(bool hasFocus) override;
    void OnApplicationQuit() override;

    void FetchDataAsync();
    // Requests the game scene once per process; `loadingScene` picks the full load behind the
    // loading screen (true) or the plain load.
    void Initialise(bool loadingScene);

    std::string TypeName() const override { return "Kestrel::Initialiser"; }

private:
    void FetchComplete(Platform::Packages::RemoteConfigFetchStatus status);
    void CheckIfAvailable();
    void OnGameSceneLoaded();
    void InitializeAdsManager();
};

}  // namespace Kestrel
