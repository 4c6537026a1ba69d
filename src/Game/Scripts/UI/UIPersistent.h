// The heads-up page under the main menu and during play: the level label ("LEVEL " and the
// number) and the coins panel, which shows with the menu and hides while a level is played.
// It holds the developer panel as well when the build has one. Nothing is animated.
#pragma once

#include <string>

#include "Platform/Engine/Object.h"
#include "Platform/TemplateCore/UIPage.h"

namespace Platform::UI {
class RectTransform;
class Text;
}  // namespace Platform::UI
namespace Platform::TemplateCore {
class CurrencyPanel;
}

namespace Kestrel::CoveRun {

class UIPersistent : public Platform::TemplateCore::UIPage {
public:
    static constexpr const char* LEVEL_PREFIX = "LEVEL ";

    // Scene data.
    Platform::Engine::Handle<Platform::UI::Text> levelText;
    Platform::Engine::Handle<Platform::TemplateCore::CurrencyPanel> coinsPanel;
    Platform::Engine::Handle<Platform::UI::RectTransform> safeArea;

    void Initialise() override;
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
