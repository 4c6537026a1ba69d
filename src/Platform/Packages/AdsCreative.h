// The test SDK's creatives, drawn through the game's UI layer on canvases above every page:
// a banner strip at the bottom centre, and a full-screen card for interstitials (countdown,
// then a close button) and rewarded videos (a progress bar; closing early forfeits the reward).
// Every element a player can press has a fixed name so scripts can press it too:
// "AdBannerButton", "AdClickArea", "AdCloseButton".
#pragma once

#include <string>

#include "Platform/Engine/Math.h"
#include "Platform/Engine/Object.h"

namespace Platform::Engine {
class GameObject;
}
namespace Platform::UI {
class Image;
class Text;
}  // namespace Platform::UI

namespace Platform::Packages {

class AdsCreative {
public:
    AdsCreative() = default;
    ~AdsCreative();
    AdsCreative(const AdsCreative&) = delete;
    AdsCreative& operator=(const AdsCreative&) = delete;

    void ShowBanner(Engine::Color background);
    void HideBanner();
    bool BannerVisible() const;

    void OpenFullscreen(bool rewarded, float closeAfter);
    // Seconds played of `duration`; `rewardEarned` once a rewarded video played to its end.
    void Update(float elapsed, float duration, bool rewardEarned);
    void CloseFullscreen();
    bool FullscreenVisible() const;

private:
    void BuildBanner();
    void BuildFullscreen();

    Engine::Handle<Engine::GameObject> banner_;
    Engine::Handle<UI::Image> bannerBackground_;
    Engine::Handle<Engine::GameObject> fullscreen_;
    Engine::Handle<UI::Text> title_;
    Engine::Handle<UI::Text> countdown_;
    Engine::Handle<Engine::GameObject> progress_;
    Engine::Handle<UI::Image> progressFill_;
    Engine::Handle<Engine::GameObject> close_;
    bool rewarded_ = false;
    float closeAfter_ = 0;
    int shownSecond_ = -1;
};

}  // namespace Platform::Packages
