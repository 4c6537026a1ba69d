/*
 * Answers whether an interstitial or the on-fire alert is due, from values stored in the
 * preferences and one replaceable clock. Nothing stored is cached: each question reads the
 * preferences again and checks what it finds, turning unusable values into 0 with a warning. The
 * pause is an absolute UTC second, while the gap after a close is measured in local time, so the
 * two kinds of time must not be mixed. The alert's two counters form a pair and are moved and
 * reset together.
 */
#include "Brio/Scripts/InterstitialPacing.h"

#include <charconv>
#include <ctime>
#include <limits>
#include <string>

#include "Platform/Engine/Log.h"
#include "Platform/Prefs/Prefs.h"

namespace Brio {

namespace {

using Platform::Engine::Log;
using Platform::Prefs::Prefs;

InterstitialPacing::WallClock g_clock;

std::chrono::system_clock::time_point WallNow() { return g_clock ? g_clock() : std::chrono::system_clock::now(); }

constexpr std::int32_t kCounterLimit = std::numeric_limits<std::int32_t>::max();

// A stored counter; a value of another type or below 0 was not written by us and reads as 0.
std::int32_t ReadCounter(const char* key) {
    if (!Prefs::HasKey(key)) return 0;
    // The lowest integer serves as a marker for "not an integer". If it comes back, the second
    // read with default 0 decides: 0 means the default was used again, so the value has another
    // type; a lowest integer really stored comes back unchanged and falls to the negative case
    // below.
    const std::int32_t low = Prefs::GetInt(key, std::numeric_limits<std::int32_t>::min());
    if (low == std::numeric_limits<std::int32_t>::min() && Prefs::GetInt(key, 0) == 0) {
        Log::Warning(std::string("--> ") + key + " is not a stored integer; read as 0");
        return 0;
    }
    if (low < 0) {
        Log::Warning(std::string("--> ") + key + " is negative; read as 0");
        return 0;
    }
    return low;
}

}  // namespace

// ---- Clock ----------------------------------------------------------------------------------

void InterstitialPacing::SetClock(WallClock now) { g_clock = std::move(now); }

std::int64_t InterstitialPacing::UnixNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(WallNow().time_since_epoch()).count();
}

InterstitialPacing::DateTime InterstitialPacing::LocalNow() {
    const std::chrono::system_clock::time_point utc = WallNow();
    const std::time_t t = std::chrono::system_clock::to_time_t(utc);
    std::tm local{};
    localtime_r(&t, &local);
    // Adds the zone's offset to the UTC time, so that the count itself reads as local time: at
    // UTC+2 the offset is 7200 seconds and 10:00 becomes 12:00. Fractions of a second are kept.
    // The value jumps when the offset changes, which WithinGap has to allow for.
    return DateTime(utc.time_since_epoch() + std::chrono::seconds(local.tm_gmtoff));
}

// ---- The pause ------------------------------------------------------------------------------

bool InterstitialPacing::HasPause() { return !Prefs::GetString(NEXT_INTERSTITIAL_KEY).empty(); }

std::int64_t InterstitialPacing::PauseEnd() {
    if (!Prefs::HasKey(NEXT_INTERSTITIAL_KEY)) return 0;
    constexpr const char* kNotText = "\x01";
    // The key is known to exist here, so getting the marker back means that it holds something
    // other than text.
    const std::string text = Prefs::GetString(NEXT_INTERSTITIAL_KEY, kNotText);
    if (text == kNotText) {
        Log::Warning(std::string("--> ") + NEXT_INTERSTITIAL_KEY + " is not stored as text; read as no pause");
        return 0;
    }
    if (text.empty()) return 0;  // the empty text counts as no key
    std::int64_t end = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), end);
    // Both tests are needed: from_chars stops at the first character that does not fit, so "12ab"
    // yields 12 without an error, and the pointer shows the rest. A number too large for 64 bits
    // is caught by the error code.
    if (ec != std::errc() || ptr != text.data() + text.size()) {
        Log::Warning(std::string("--> ") + NEXT_INTERSTITIAL_KEY + " is not a decimal 64-bit number; read as no pause");
        return 0;
    }
    if (end < 0) {
        Log::Warning(std::string("--> ") + NEXT_INTERSTITIAL_KEY + " is negative; read as no pause");
        return 0;
    }
    return end;
}

std::int64_t InterstitialPacing::PauseRemaining() {
    const std::int64_t end = PauseEnd();
    const std::int64_t now = UnixNow();
    // With an end of 1000 and a clock at 940 this gives 60. No pause reads as end 0, which lies
    // behind the clock and gives 0.
    return end > now ? end - now : 0;
}

// Must be stored as text, since PauseEnd refuses other types.
void InterstitialPacing::SetPauseEnd(std::int64_t endUnixSeconds) { Prefs::SetString(NEXT_INTERSTITIAL_KEY, std::to_string(endUnixSeconds)); }

void InterstitialPacing::ClearPause() {
    Prefs::DeleteKey(NEXT_INTERSTITIAL_KEY);
    Prefs::DeleteKey(INTERSTITIALS_COUNT_KEY);
}

// ---- Counters -------------------------------------------------------------------------------

std::int32_t InterstitialPacing::InterstitialsCount() { return ReadCounter(INTERSTITIALS_COUNT_KEY); }

void InterstitialPacing::CountInterstitial() {
    const std::int32_t stored = InterstitialsCount();
    // At the limit the count is written back unchanged, because adding 1 would overflow a signed
    // integer.
    Prefs::SetInt(INTERSTITIALS_COUNT_KEY, stored == kCounterLimit ? stored : stored + 1);
}

std::int32_t InterstitialPacing::AlertShowCount() { return ReadCounter(ALERT_SHOW_COUNT_KEY); }

// With skip 2 and fresh counters the alert is due at counts 0, 3 and 6: at 1 and 2 the distance
// from the last alert, 0, is not above 2, at 3 it is, and 3 becomes the new last count.
bool InterstitialPacing::CountAlertOccasion(std::int32_t skip) {
    std::int32_t count = AlertShowCount();
    std::int32_t last = ReadCounter(ALERT_SHOW_LAST_COUNT_KEY);
    if (count == kCounterLimit) {
        Log::Warning(std::string("--> ") + ALERT_SHOW_COUNT_KEY + " is at its limit; counting starts again");
        // Starting again at 0 also makes this occasion show the alert and keeps the + 1 below from
        // overflowing. A last count above 0 is then put back by the next check.
        count = 0;
    }
    if (last > count) {
        // The last alert cannot lie after the current count: the pair was not written by us.
        Log::Warning(std::string("--> ") + ALERT_SHOW_LAST_COUNT_KEY + " lies beyond " + ALERT_SHOW_COUNT_KEY + "; read as 0");
        last = 0;
    }
    const bool show = count == 0 || static_cast<std::int64_t>(count) - last > skip;
    if (show) Prefs::SetInt(ALERT_SHOW_LAST_COUNT_KEY, count);
    Prefs::SetInt(ALERT_SHOW_COUNT_KEY, count + 1);
    return show;
}

void InterstitialPacing::ResetAlertCounters() {
    Prefs::SetInt(ALERT_SHOW_LAST_COUNT_KEY, 0);
    Prefs::SetInt(ALERT_SHOW_COUNT_KEY, 0);
}

// ---- The gap after a close --------------------------------------------------------------------

bool InterstitialPacing::WithinGap(DateTime& at, DateTime now, float delaySeconds, const char* what) {
    if (at == DateTime::min()) return false;  // never closed: long ago
    if (at > now) {
        // The clock went back (set by hand, a time-zone or daylight-saving change). Reading the
        // gap literally would keep interstitials off until the clock catches up.
        Log::Warning(std::string("--> The last ") + what + " closed after the current local time; the gap counts from now");
        // Written back to the caller's variable so that the gap can run out. Closed at 15:00,
        // clock set back to 14:00, delay 30 seconds: the gap ends at 14:00:30. Without storing it,
        // each call would measure from its own now until 15:00 had passed.
        at = now;
    }
    // The comparison is strict: exactly `delaySeconds` after the close the gap is over, and a
    // delay of 0 gives no gap.
    return std::chrono::duration<double>(now - at).count() < static_cast<double>(delaySeconds);
}

}  // namespace Brio
