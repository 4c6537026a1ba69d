// The cross-promotion panel on the surviving "OnFireCanvas": while another of the maker's games
// is on fire and our interstitials rest, some occasions show this instead of an advertisement.
// It promotes the game on fire (icon, title, description), counts down to the end of our pause,
// and lists up to three other games as tiles. Visible exactly while its own canvas is enabled.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Brio/Scripts/HubloGameConfiguration.h"
#include "Platform/Engine/Component.h"
#include "Platform/Engine/Object.h"
#include "Platform/Engine/Routine.h"

namespace Platform::UI {
class ScrollRect;
class Text;
class RectTransform;
}  // namespace Platform::UI

class OnFireImageLoader;

namespace Brio {

class OnFireAlert : public Platform::Engine::Component {
public:
    static constexpr const char* OBJECT_NAME = "OnFireCanvas";
    static constexpr const char* GAMES_TYPE = "games";
    static constexpr const char* TASKS_TYPE = "tasks";

    // The component on the "OnFireCanvas" object (also while it is inactive); null without one.
    static OnFireAlert* Find();

    // ---- References set in the scene -----------------------------------------------------------
    Platform::Engine::Handle<Platform::UI::ScrollRect> scrollRect;
    Platform::Engine::Handle<Platform::UI::Text> timerValueText;
    Platform::Engine::Handle<OnFireImageLoader> iconImageLoader;
    Platform::Engine::Handle<Platform::UI::Text> titleText;
    Platform::Engine::Handle<Platform::UI::Text> descriptionText;
    Platform::Engine::Handle<Platform::Engine::GameObject> gamesSection;
    Platform::Engine::Handle<Platform::Engine::GameObject> tasksSection;
    Platform::Engine::Handle<Platform::UI::RectTransform> otherHubloGamesList;
    std::string otherHubloGameTemplate;  // object template name of one tile

    void Show();
    void Close();
    void OpenOnFireGame();
    void OpenAllGames();
    void OpenTapJoy();

    // True while the canvas on this object is enabled (and the object is active).
    bool IsShown() const;

    // The countdown text for `remaining` seconds: "HHh MMm SSs", hours uncapped.
    static std::string FormatRemaining(std::int64_t remaining);

    // State of the last showing, for the screens that read it and for tests.
    const std::optional<HubloGameConfiguration>& GameOnFire() const { return _hubloGameOnFireConfiguration; }
    const std::optional<std::vector<HubloGameConfiguration>>& OtherGames() const { return _hubloGamesConfigurations; }
    const std::string& Type() const { return _type; }
    std::int64_t NextInterstitialUnixTimestamp() const { return _nextInterstitialUnixTimestamp; }

    void Awake() override;
    void Update() override;

    std::string TypeName() const override { return "Brio::OnFireAlert"; }

private:
    void UpdateUI();
    Platform::Engine::Routine ResetScrollPosition();

    std::optional<HubloGameConfiguration> _hubloGameOnFireConfiguration;
    std::optional<std::vector<HubloGameConfiguration>> _hubloGamesConfigurations;
    std::string _type;
    std::int64_t _nextInterstitialUnixTimestamp = 0;
    Platform::Engine::RoutineHandle scrollReset;
};

}  // namespace Brio
