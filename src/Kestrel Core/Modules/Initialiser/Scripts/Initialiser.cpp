#include "Initialiser.h"

#include "Brio/Scripts/AdsManager.h"
#include "Brio/Scripts/AnalyticsManager.h"
#include "Brio/Scripts/HubloDataManager.h"
#include "Platform/Application/BuildSettings.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/ObjectTemplates.h"
#include "Platform/Prefs/Prefs.h"
#include "Platform/TemplateCore/LoadingScreen.h"
#include "Platform/TemplateCore/SaveController.h"

namespace Kestrel {

using Platform::Engine::GameObject;
using Platform::Engine::ObjectTemplates;

void Initialiser::Awake() { GameObject::DontDestroyOnLoad(&gameObject()); }

void Initialiser::Start() {
    // One instance of each manager for the whole run; a second start-up keeps the first.
    if (!Brio::AnalyticsManager::instance()) ObjectTemplates::Instantiate("AnalyticsManager");
    if (!Brio::HubloDataManager::instance()) ObjectTemplates::Instantiate("HubloDataManager");
    if (!Brio::AdsManager::instance()) {
        ObjectTemplates::Instantiate("AdsManager");
        if (Brio::AdsManager* ads = Brio::AdsManager::instance()) {
            using Platform::Application::BuildSettings;
            ads->Initialize(BuildSettings::Get("ad_unit_interstitial_id"), BuildSettings::Get("ad_unit_banner_id"),
                            BuildSettings::Get("ad_unit_rewarded_id"), Brio::InterstitialLogicType::OnLevelStart);
        }
    }
    // The banner comes up once the game scene is there, whatever else start-up still does.
    Platform::TemplateCore::LoadingScreen::LoadScene(gameSceneName, [] {
        if (Brio::AdsManager* ads = Brio::AdsManager::instance()) ads->ShowBannerAd();
    });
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
