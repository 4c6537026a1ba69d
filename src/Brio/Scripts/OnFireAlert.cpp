/*
 * Drives the alert shown while a game is on fire. Show takes a snapshot of the game, the other
 * games and the pause's end, picks the section to display, enables the canvas and lets UpdateUI
 * fill it. Update then rewrites the countdown from that snapshot, and the control for the game on
 * fire works from it too, so both depend on an earlier Show. Close disables the canvas but keeps
 * the object, which can be shown again later.
 */
#include "Brio/Scripts/OnFireAlert.h"

#include <cstdio>

#include "Brio/Scripts/AdsManager.h"
#include "Brio/Scripts/AnalyticsManager.h"
#include "Brio/Scripts/ConfigurationManager.h"
#include "Brio/Scripts/HubloDataManager.h"
#include "Brio/Scripts/InterstitialPacing.h"
#include "Brio/Scripts/OnFireImageLoader.h"
#include "Brio/Scripts/OnFireOtherGame.h"
#include "Brio/Scripts/OnFireStoreLink.h"
#include "Platform/Web/UrlOpener.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Journal.h"
#include "Platform/Engine/Log.h"
#include "Platform/Engine/ObjectTemplates.h"
#include "Platform/Engine/Transform.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/LayoutRebuilder.h"
#include "Platform/UI/RectTransform.h"
#include "Platform/UI/ScrollRect.h"
#include "Platform/UI/Text.h"

namespace Brio {

using Platform::Engine::GameObject;
using Platform::Engine::Log;

namespace {

// Without a user id the event is dropped. The others go to the game's own analytics target, if
// there is an analytics manager.
void LogAlertEvent(const std::string& name, EventParameters parameters = {}) {
    if (!HubloDataManager::GetUserID()) return;
    if (AnalyticsManager* analytics = AnalyticsManager::instance()) analytics->LogEvent(name, std::move(parameters), {AnalyticsTarget::Game});
}

// Installed here means that the device offers a launch intent for the package, which is also what
// starting it needs.
bool IsInstalled(const std::string& package) {
    // The accessors may throw on a device without the activity; that reads as not installed.
    try {
        return HubloDataManager::GetLaunchIntent(package, HubloDataManager::GetPackageManager()).has_value();
    } catch (...) {
        return false;
    }
}

}  // namespace

// The search includes inactive objects, so the alert is found while it is switched off. The result
// is null when there is no such object or it lacks this component, and callers must test for that.
OnFireAlert* OnFireAlert::Find() {
    GameObject* go = GameObject::FindIncludingInactive(OBJECT_NAME);
    return go ? go->GetComponent<OnFireAlert>() : nullptr;
}

// The object outlives scene changes, so its snapshot and its canvas state carry over into the next
// scene.
void OnFireAlert::Awake() { GameObject::DontDestroyOnLoad(&gameObject()); }

// Close disables the canvas and leaves the object active, so the object's state alone would not
// tell whether the alert can be seen.
bool OnFireAlert::IsShown() const {
    const Platform::UI::Canvas* canvas = gameObject().GetComponent<Platform::UI::Canvas>();
    return canvas && canvas->Enabled() && gameObject().ActiveInHierarchy();
}

std::string OnFireAlert::FormatRemaining(std::int64_t remaining) {
    if (remaining < 1) return "00h 00m 00s";
    char buf[64];
    // Hours are not split into days: 90061 seconds give "25h 01m 01s". The width of 2 is a
    // minimum, so 100 hours print in full.
    std::snprintf(buf, sizeof buf, "%02lldh %02lldm %02llds", static_cast<long long>(remaining / 3600),
                  static_cast<long long>(remaining / 60 % 60), static_cast<long long>(remaining % 60));
    return buf;
}

void OnFireAlert::Show() {
    // Close brings the banner back, so a Show has to be followed by Close and not by merely
    // disabling the canvas.
    if (AdsManager* ads = AdsManager::instance()) ads->HideBannerAd();
    HubloDataManager* hub = HubloDataManager::instance();
    // A game on fire that the remote list does not know still gets its alert: the header keeps
    // what it showed before, and the control for the game opens nothing.
    _hubloGameOnFireConfiguration = hub ? hub->GetNextGameToPlay() : std::nullopt;
    _hubloGamesConfigurations.reset();
    if (hub) _hubloGamesConfigurations = hub->GetOtherGamesToPlay();
    if (!_hubloGameOnFireConfiguration) Log::Warning("--> OnFireAlert: the game on fire is not in the game list; the header keeps its last game");
    // Taken once per Show: a pause end stored while the alert is open does not change the
    // countdown until the next Show.
    _nextInterstitialUnixTimestamp = InterstitialPacing::PauseEnd();

    if (GameObject* g = gamesSection.Get()) g->SetActive(false);
    if (GameObject* t = tasksSection.Get()) t->SetActive(false);

    const ConfigurationManager* config = ConfigurationManager::instance();
    const std::optional<std::string> defaultType = config ? config->OnFireDefaultAlertType() : std::optional<std::string>(GAMES_TYPE);
    const std::optional<std::string> additionalType = config ? config->OnFireAdditionalAlertType() : std::optional<std::string>(TASKS_TYPE);
    const std::int32_t n = InterstitialPacing::AlertShowCount();
    // Without a configuration the skip count is 0, which selects the additional type below, so the
    // tasks section is the one shown.
    const std::int32_t k = config ? config->OnFireAdditionalAlertSkipCount() : 0;
    std::optional<std::string> type = defaultType;
    // The test for 0 comes first because it also guards the remainder against a division by zero.
    // With k = 3 the additional type appears at counts 3, 6 and 9; counts 0, 1, 2 and 4 get the
    // default.
    if (k == 0 || (n != 0 && static_cast<std::int64_t>(n) % k == 0)) type = additionalType;
    // A type that is not configured becomes "", which matches neither section, so UpdateUI leaves
    // both hidden.
    _type = type.value_or("");

    // Enabled before UpdateUI, so that the layout is rebuilt on a canvas that is already on.
    if (auto* canvas = gameObject().GetComponent<Platform::UI::Canvas>()) canvas->SetEnabled(true);
    UpdateUI();
    const std::string game = _hubloGameOnFireConfiguration ? _hubloGameOnFireConfiguration->bundle.value_or("") : std::string();
    Platform::Engine::Journal::Record("onfire_alert", {{"shown", true}, {"type", _type}, {"game", game},
                                                       {"others", _hubloGamesConfigurations ? _hubloGamesConfigurations->size() : 0}});
    LogAlertEvent("alert_onfire_show", EventParameters{{"interstitials_count", InterstitialPacing::InterstitialsCount()}});
}

void OnFireAlert::UpdateUI() {
    if (GameObject* g = gamesSection.Get()) g->SetActive(_type == GAMES_TYPE);
    if (GameObject* t = tasksSection.Get()) t->SetActive(_type == TASKS_TYPE);

    if (_hubloGameOnFireConfiguration) {
        const HubloGameConfiguration& game = *_hubloGameOnFireConfiguration;
        if (OnFireImageLoader* loader = iconImageLoader.Get()) loader->Load(game.iconURL.value_or(""));
        if (Platform::UI::Text* t = titleText.Get()) t->text = game.title.value_or("");
        if (Platform::UI::Text* t = descriptionText.Get()) t->text = game.description.value_or("");
    }

    Platform::UI::RectTransform* list = otherHubloGamesList.Get();
    if (list) {
        Platform::Engine::Transform& parent = list->transform();
        // Counts down from the last child, so the remaining indexes stay right whether a destroyed
        // child leaves its parent at once or later. The old tiles go even when there are no new
        // games to list.
        for (std::size_t i = parent.ChildCount(); i-- > 0;) GameObject::Destroy(&parent.GetChild(i)->gameObject());
    }
    if (list && _hubloGamesConfigurations) {
        for (const HubloGameConfiguration& game : *_hubloGamesConfigurations) {
            GameObject* tile = Platform::Engine::ObjectTemplates::Instantiate(otherHubloGameTemplate);
            if (!tile) break;  // logged by the registry
            tile->SetActive(true);
            tile->transform().SetParent(&list->transform(), false);
            if (OnFireOtherGame* widget = tile->GetComponentInChildren<OnFireOtherGame>(true)) widget->hubloGameConfiguration(game);
        }
    }
    // Has to follow the filling of the list: the new tiles change its size, and the scroll reset
    // below relies on the finished layout.
    if (list) Platform::UI::LayoutRebuilder::ForceRebuildLayoutImmediate(*list);
    Platform::UI::Canvas::ForceUpdateCanvases();
    // Stops a reset still waiting from an earlier call, so that two updates in one frame leave a
    // single one pending.
    if (scrollReset.IsRunning()) StopCoroutine(scrollReset);
    scrollReset = StartCoroutine(ResetScrollPosition());
}

Platform::Engine::Routine OnFireAlert::ResetScrollPosition() {
    // Waits until the frame's layout work is done; a position set earlier could be moved again by
    // it. The scroll view is looked up after the wait, since it may be gone by then.
    co_await Platform::Engine::EndOfFrame{};
    if (Platform::UI::ScrollRect* scroll = scrollRect.Get()) scroll->SetVerticalNormalizedPosition(1.0f);
}

void OnFireAlert::Update() {
    Platform::UI::Text* label = timerValueText.Get();
    if (!label) return;
    const std::string text = FormatRemaining(_nextInterstitialUnixTimestamp - InterstitialPacing::UnixNow());
    // The text is assigned just when it differs. The seconds change far less often than the
    // frames, so most calls leave the label and its layout alone. A pause already over gives a
    // difference below 1 and shows zeros.
    if (label->text != text) label->text = text;
}

void OnFireAlert::Close() {
    if (AdsManager* ads = AdsManager::instance()) ads->ShowBannerAd();
    if (auto* canvas = gameObject().GetComponent<Platform::UI::Canvas>()) canvas->SetEnabled(false);
}

void OnFireAlert::OpenOnFireGame() {
    // Logged before the checks, so a press counts even when there is no game to open.
    LogAlertEvent("alert_onfire_button_click");
    if (!_hubloGameOnFireConfiguration) return;
    const HubloGameConfiguration& game = *_hubloGameOnFireConfiguration;
    HubloDataManager* hub = HubloDataManager::instance();
    // An installed game is started directly. Without a bundle, without the hub manager or when it
    // is not installed, the store link is opened instead.
    if (game.bundle && hub && IsInstalled(*game.bundle)) {
        hub->LaunchApp(*game.bundle);
        return;
    }
    OnFireStoreLink::Open(game);
}

void OnFireAlert::OpenAllGames() {
    LogAlertEvent("alert_allgames_button_click");
    const ConfigurationManager* config = ConfigurationManager::instance();
    const std::optional<std::string> url = config ? config->AllGamesGooglePlayURLString() : std::nullopt;
    // A missing configuration, a missing address and an empty one are treated alike: the press is
    // logged and nothing opens.
    if (url && !url->empty()) Platform::Web::UrlOpener::OpenURL(*url);
}

void OnFireAlert::OpenTapJoy() {
    HubloDataManager* hub = HubloDataManager::instance();
    // Starts the hub app with the pair "action" and "TapJoy" handed to LaunchApp. If the app is
    // not installed the press has no effect; there is no way round through the store here.
    if (hub && IsInstalled(HubloDataManager::HUB_APP_PACKAGE)) hub->LaunchApp(HubloDataManager::HUB_APP_PACKAGE, std::string("action"), std::string("TapJoy"));
}

}  // namespace Brio
