/*
 * Fills a tile from a game's record and answers its tap. The setter keeps the record that the tap
 * handler reads later, so a tap before then does nothing.
 */
#include "Brio/Scripts/OnFireOtherGame.h"

#include "Brio/Scripts/AnalyticsManager.h"
#include "Brio/Scripts/HubloDataManager.h"
#include "Brio/Scripts/OnFireImageLoader.h"
#include "Brio/Scripts/OnFireStoreLink.h"
#include "Platform/UI/Text.h"

using Brio::AnalyticsManager;
using Brio::AnalyticsTarget;
using Brio::HubloDataManager;

void OnFireOtherGame::hubloGameConfiguration(const Brio::HubloGameConfiguration& value) {
    _hubloGameConfiguration = value;
    // Absent fields become empty strings, so a tile filled again does not keep the former game's
    // texts.
    if (OnFireImageLoader* loader = iconImageLoader.Get()) loader->Load(value.iconURL.value_or(""));
    if (Platform::UI::Text* t = titleText.Get()) t->text = value.title.value_or("");
    if (Platform::UI::Text* t = descriptionText.Get()) t->text = value.description.value_or("");
}

void OnFireOtherGame::OpenGame() {
    if (!_hubloGameConfiguration) return;
    const Brio::HubloGameConfiguration& game = *_hubloGameConfiguration;
    // Without a user ID or a bundle only the event is skipped; the tap still goes on to open
    // something.
    if (HubloDataManager::GetUserID() && game.bundle) {
        if (AnalyticsManager* analytics = AnalyticsManager::instance()) {
            analytics->LogEvent("alert_onfire_game_button_click", Brio::EventParameters{{"bundle", *game.bundle}}, {AnalyticsTarget::Game});
        }
    }
    HubloDataManager* hub = HubloDataManager::instance();
    if (game.bundle && hub && HubloDataManager::CanOpenURL(*game.bundle)) {
        hub->LaunchApp(*game.bundle);
        return;
    }
    // Also reached when the record has no bundle or there is no hub.
    Brio::OnFireStoreLink::Open(game);
}
