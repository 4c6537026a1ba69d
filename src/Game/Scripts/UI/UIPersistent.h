// The heads-up page under the main menu and during play: the level label and the coins panel.
#pragma once

#include <string>

#include "Platform/TemplateCore/UIPage.h"

namespace Platform::UI {
class Text;
}

namespace Kestrel::CoveRun {

class UIPersistent : public Platform::TemplateCore::UIPage {
public:
    static constexpr const char* LEVEL_PREFIX = "LEVEL ";

    // Editor-set.
    Platform::Engine::Handle<Platform::UI::Text> levelText;
    Platform::Engine::Handle<Platform::Engine::GameObject> coinsPanel;

    void PlayShowAnimation() override { NotifyOpened(); }
    void PlayHideAnimation() override { NotifyClosed(); }

    void ShowCoins();
    void HideCoins();
    bool AreCoinsShown() const { return coinsShown; }
    void UpdateLevelText(int number);
    const std::string& LevelText() const { return levelTextValue; }

    std::string TypeName() const override { return "Kestrel::CoveRun::UIPersistent"; }

private:
    std::string levelTextValue;
    bool coinsShown = true;
};

}  // namespace Kestrel::CoveRun
