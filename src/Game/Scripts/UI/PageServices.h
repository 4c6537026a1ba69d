// How the pages reach the advertising and hub layers: every call goes to the single instance
// of the advertisement manager or the hub bridge, and reads as "nothing" (no video, no token,
// no response) when that instance is absent: without a hub bridge there is no token, no counter
// is sent, and the registration's callback runs at once with no response.
//
// Tests have no advertisement SDK to watch a video with: they install a stand-in for the
// rewarded-video calls. The game never installs one.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Kestrel {

class PageServices {
public:
    static constexpr const char* LEVEL_COMPLETED_ACTION = "cove_run_level_completed";
    static constexpr int TOKEN_LENGTH = 16;

    // --- Advertisement manager ---
    static bool IsRewardedVideoReady();
    // The ad unit identifier of the loaded rewarded video, or none.
    static std::optional<std::string> LoadedRewardedAdUnit();
    // `done` is called once: false at once when no video is ready.
    static void ShowRewardedVideo(const std::string& token, float delaySeconds, std::function<void(bool)> done);
    static void ShowInterstitialIfNeeded();

    // --- Hub bridge ---
    // A fresh 16-character one-time token, or "" when the hub cannot make one.
    static std::string NewOneTimeToken();
    // Counts a completed level at the hub backend; nothing is awaited.
    static void CountLevelCompleted();
    // Registers the coming rewarded view; `done` runs exactly once, whatever the answer.
    static void RegisterRewardedView(const std::string& adUnitIdentifier, const std::string& token, std::function<void()> done);

    // --- Tests ---
    struct RewardedStandIn {
        std::function<bool()> isReady;
        std::function<std::optional<std::string>()> loadedAdUnit;
        std::function<void(const std::string& token, float delaySeconds, std::function<void(bool)> done)> show;
    };
    static void SetRewardedStandInForTests(std::shared_ptr<RewardedStandIn> standIn);
};

}  // namespace Kestrel
