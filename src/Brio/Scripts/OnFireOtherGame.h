// One tile of the on-fire alert's list of other games: icon, title, description, and a tap that
// opens the game when it is installed, else its store page.
#pragma once

#include <optional>
#include <string>

#include "Brio/Scripts/HubloGameConfiguration.h"
#include "Platform/Engine/Component.h"
#include "Platform/Engine/Object.h"

namespace Platform::UI {
class Text;
}

class OnFireImageLoader;

class OnFireOtherGame : public Platform::Engine::Component {
public:
    Platform::Engine::Handle<OnFireImageLoader> iconImageLoader;
    Platform::Engine::Handle<Platform::UI::Text> titleText;
    Platform::Engine::Handle<Platform::UI::Text> descriptionText;

    const std::optional<Brio::HubloGameConfiguration>& hubloGameConfiguration() const { return _hubloGameConfiguration; }
    // Stores the record and fills the tile from it.
    void hubloGameConfiguration(const Brio::HubloGameConfiguration& value);

    // The tile's tap.
    void OpenGame();

    std::string TypeName() const override { return "OnFireOtherGame"; }

private:
    std::optional<Brio::HubloGameConfiguration> _hubloGameConfiguration;
};
