/*
 * Builds the standard analytics events and hands them to the live AnalyticsManager. Each logger
 * fills a fresh parameter map, the running game's bundle first, and Send forwards it together with
 * the targets that event goes to.
 */
#include "Brio/Scripts/GameAnalytics.h"

#include <chrono>

#include "Brio/Scripts/AnalyticsManager.h"
#include "Brio/Scripts/HubloDataManager.h"

namespace Brio {

namespace {

// Without a live manager there is nowhere to send to; the event is dropped like a failed
// delivery would be.
void Send(const std::string& name, EventParameters parameters, const std::vector<AnalyticsTarget>& targets) {
    if (AnalyticsManager* analytics = AnalyticsManager::instance()) analytics->LogEvent(name, std::move(parameters), targets);
}

}  // namespace

std::int64_t GameAnalytics::NowUnixSeconds() {
    using namespace std::chrono;
    // The system clock counts from the Unix epoch, and the cast truncates toward zero, which is
    // rounding down for any time after 1970: 12.9 seconds become 12.
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

void GameAnalytics::Log2MinEvent() {
    EventParameters parameters;
    // Added first because the map keeps insertion order, which is the order the members are
    // written in.
    parameters.Add("bundle", HubloDataManager::CurrentGameBundle());
    parameters.Add("timestamp", NowUnixSeconds());
    Send("two_min_event", parameters, {AnalyticsTarget::Game, AnalyticsTarget::ParentApp});
}

void GameAnalytics::LogAdsEvent(const std::string& product_id, bool success) {
    EventParameters parameters;
    parameters.Add("bundle", HubloDataManager::CurrentGameBundle());
    parameters.Add("product_id", product_id);
    parameters.Add("success", success);
    Send("watch_ad", parameters, {AnalyticsTarget::ParentApp});
}

void GameAnalytics::LogShowShopEvent(const std::string& source) {
    EventParameters parameters;
    parameters.Add("bundle", HubloDataManager::CurrentGameBundle());
    parameters.Add("source", source);
    Send("shop_shown", parameters, {AnalyticsTarget::ParentApp});
}

}  // namespace Brio
