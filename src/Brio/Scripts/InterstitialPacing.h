// The interstitial pacing's clock and stored state: the pause that an on-fire period puts on
// this game's interstitials, the stored interstitial count, the on-fire alert's counters and
// the gap after an advertisement closes. AdsManager decides the occasions with it; the on-fire
// alert reads its countdown and its counters through it, so both see one clock and one store.
//
// The keys live in the player's preferences and carry over restarts:
//   "NextInterstitialUnixTimestamp"  text, decimal Unix seconds (UTC); interstitials stay off
//                                    until then. Absent or empty: no pause. Read exactly as
//                                    stored: a configuration change never shortens it.
//   "InterstitialsCount"             interstitials shown since the pause was last cleared
//   "OnFireAlertShowCount"           occasions at which the alert rule ran since the last
//                                    on-fire start
//   "OnFireAlertShowLastCount"       that count at the last occasion that called for the alert
// Values we could not have written (another type, a negative number, not a number) read as
// none, with one warning each time they are read.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

namespace Brio {

class InterstitialPacing {
public:
    // Local date and time (the close times of advertisements are kept in the player's clock).
    using DateTime = std::chrono::local_time<std::chrono::system_clock::duration>;
    using WallClock = std::function<std::chrono::system_clock::time_point()>;

    static constexpr const char* NEXT_INTERSTITIAL_KEY = "NextInterstitialUnixTimestamp";
    static constexpr const char* INTERSTITIALS_COUNT_KEY = "InterstitialsCount";
    static constexpr const char* ALERT_SHOW_COUNT_KEY = "OnFireAlertShowCount";
    static constexpr const char* ALERT_SHOW_LAST_COUNT_KEY = "OnFireAlertShowLastCount";

    // ---- Clock -------------------------------------------------------------------------------
    // The wall clock (UTC) of the pacing and the alert; the system clock unless replaced
    // (tests, benches). An empty function restores the system clock.
    static void SetClock(WallClock now);
    static std::int64_t UnixNow();  // Unix seconds, UTC, rounded down
    static DateTime LocalNow();     // local date and time

    // ---- The pause ---------------------------------------------------------------------------
    // Whether the pause key is stored with a non-empty text (whatever it holds).
    static bool HasPause();
    // The stored pause end in Unix seconds, exactly as stored; 0 when there is none or it is
    // not a decimal 64-bit integer of ours.
    static std::int64_t PauseEnd();
    // Seconds until the pause ends; 0 or less when it has (or there is none).
    static std::int64_t PauseRemaining();
    // Interstitials stay off until `endUnixSeconds`.
    static void SetPauseEnd(std::int64_t endUnixSeconds);
    // Forgets the pause and the stored interstitial count (counting starts again).
    static void ClearPause();

    // ---- Counters ----------------------------------------------------------------------------
    static std::int32_t InterstitialsCount();
    // One more interstitial shown (the count stops at its limit rather than wrapping).
    static void CountInterstitial();
    static std::int32_t AlertShowCount();
    // The alert rule's counting, for an enabled alert with `skip` occasions between alerts:
    // true at the first counted occasion and whenever more than `skip` occasions passed since
    // the last alert. Always counts the occasion.
    static bool CountAlertOccasion(std::int32_t skip);
    // An on-fire period starts: both alert counters back to 0.
    static void ResetAlertCounters();

    // ---- The gap after a close -----------------------------------------------------------------
    // Whether the close time `at` lies fewer than `delaySeconds` behind `now`. A close time not
    // set (the minimum date) counts as long ago; one ahead of the clock (the clock was set back)
    // is moved to `now`, so the gap is still kept in full but not for as long as the clock moved.
    static bool WithinGap(DateTime& at, DateTime now, float delaySeconds, const char* what);
};

}  // namespace Brio
