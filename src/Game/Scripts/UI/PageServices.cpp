#include "Game/Scripts/UI/PageServices.h"

#include <utility>

#include "Brio/Scripts/AdsManager.h"
#include "Brio/Scripts/HubloDataManager.h"

namespace Kestrel {

namespace {

// Returned by reference so that the setter can replace the pointer held in the local static.
std::shared_ptr<PageServices::RewardedStandIn>& StandIn() {
    static std::shared_ptr<PageServices::RewardedStandIn> standIn;
    return standIn;
}

// The hub bridge's operations; without a bridge there is no token, counter or registration.
std::string TokenFrom(Brio::HubloDataManager* hub) {
    return hub ? hub->GenerateRandomStringUsingMD5(PageServices::TOKEN_LENGTH) : std::string();
}

void CounterTo(Brio::HubloDataManager* hub) {
    if (hub) hub->UpdateCounter(PageServices::LEVEL_COMPLETED_ACTION, [](const std::optional<std::string>&) {}, 1);
}

// True when the hub took the request (and will answer through `done`).
bool RegistrationTo(Brio::HubloDataManager* hub, const std::string& adUnit, const std::string& token,
                    const std::function<void()>& done) {
    if (!hub) return false;
    // The hub's response is dropped: `done` learns only that an answer came, not what it was.
    hub->UpdateCounterWithAdInfo(PageServices::LEVEL_COMPLETED_ACTION, adUnit, token,
                                 [done](const std::optional<std::string>&) { done(); }, 1);
    return true;
}

}  // namespace

void PageServices::SetRewardedStandInForTests(std::shared_ptr<RewardedStandIn> standIn) { StandIn() = std::move(standIn); }

bool PageServices::IsRewardedVideoReady() {
    if (auto s = StandIn(); s && s->isReady) return s->isReady();
    Brio::AdsManager* ads = Brio::AdsManager::instance();
    return ads && ads->IsRewardedVideoAdReady();
}

std::optional<std::string> PageServices::LoadedRewardedAdUnit() {
    if (auto s = StandIn(); s && s->loadedAdUnit) return s->loadedAdUnit();
    Brio::AdsManager* ads = Brio::AdsManager::instance();
    // A manager with no loaded video gives the same empty result as no manager at all.
    if (!ads || !ads->loadedRewardedAdInfo) return std::nullopt;
    return ads->loadedRewardedAdInfo->AdUnitIdentifier;
}

void PageServices::ShowRewardedVideo(const std::string& token, float delaySeconds, std::function<void(bool)> done) {
    if (auto s = StandIn(); s && s->show) {
        s->show(token, delaySeconds, std::move(done));
        return;
    }
    if (Brio::AdsManager* ads = Brio::AdsManager::instance()) {
        ads->ShowRewardedVideoAdAfterDelay(token, delaySeconds, std::move(done));
        return;
    }
    // With no manager the caller still gets its answer, false, before this call returns.
    if (done) done(false);
}

void PageServices::ShowInterstitialIfNeeded() {
    if (Brio::AdsManager* ads = Brio::AdsManager::instance()) ads->ShowInterstitialAdsIfNeeded();
}

std::string PageServices::NewOneTimeToken() { return TokenFrom(Brio::HubloDataManager::instance()); }

void PageServices::CountLevelCompleted() { CounterTo(Brio::HubloDataManager::instance()); }

void PageServices::RegisterRewardedView(const std::string& adUnitIdentifier, const std::string& token, std::function<void()> done) {
    // The answer is awaited exactly once, even should the hub answer twice.
    auto once = std::make_shared<std::function<void()>>(std::move(done));
    // Copies of this callable share one `done` through the shared_ptr; a plain captured function
    // would be copied with each of them and could run once per copy.
    std::function<void()> callOnce = [once] {
        std::function<void()> f = std::move(*once);
        *once = nullptr;
        // `done` was moved out and the shared slot emptied before this call, so a second answer,
        // even one arriving from inside `done`, finds nothing to run.
        if (f) f();
    };
    // False means no hub will answer, so the callback runs here instead.
    if (!RegistrationTo(Brio::HubloDataManager::instance(), adUnitIdentifier, token, callOnce)) callOnce();
}

}  // namespace Kestrel
