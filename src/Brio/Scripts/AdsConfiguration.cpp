/*
 * Converts the advertisement rules between a JSON object and typed fields, with one line per
 * member in each direction. Read and ToJson share no table of names, so a new or renamed member
 * has to be changed in both, with the same spelling. Values are carried over as they are: ranges
 * are not checked here, and AdsManager, for one, screens the interstitial delay when it uses it.
 */
#include "Brio/Scripts/AdsConfiguration.h"

#include "Brio/Scripts/ConfigurationManagerFields.h"

namespace Brio {

using Platform::Json::Missing;
using namespace ConfigurationFields;

AdsConfiguration AdsConfiguration::Read(const Platform::Json::Value& object, Platform::Json::Report& report) {
    // Starts from the defaults in the class. Missing::Allow lets a member be absent, so an empty
    // object is a valid document.
    AdsConfiguration c;
    const Platform::Json::ObjectReader r(object, "", report);
    r.ReadBool("isInterstitialLevelStartEnabled", c.isInterstitialLevelStartEnabled, Missing::Allow);
    r.ReadFloat("interstitialDelayDuration", c.interstitialDelayDuration, Missing::Allow);
    // Kept as a double because AdsManager compares it with a ratio of two revenues; this helper
    // needs the raw object as well as the reader.
    ReadDouble(object, r, "interstitialRevenueDropMultiplier", c.interstitialRevenueDropMultiplier);
    r.ReadInt("interstitialsMinNumberBeforeDropMultiplier", c.interstitialsMinNumberBeforeDropMultiplier, Missing::Allow);
    r.ReadInt("interstitialDisablePeriod", c.interstitialDisablePeriod, Missing::Allow);
    r.ReadInt("gameOnFirePeriod", c.gameOnFirePeriod, Missing::Allow);
    r.ReadInt("gamePlayDuration", c.gamePlayDuration, Missing::Allow);
    r.ReadBool("isRewardedEnabled", c.isRewardedEnabled, Missing::Allow);
    r.ReadBool("onFireAlertEnabled", c.onFireAlertEnabled, Missing::Allow);
    r.ReadInt("onFireAlertSkipCount", c.onFireAlertSkipCount, Missing::Allow);
    // The text fields are optional, so "no value" stays distinct from an empty text.
    ReadText(r, "onFireDefaultAlertType", c.onFireDefaultAlertType);
    ReadText(r, "onFireAdditionalAlertType", c.onFireAdditionalAlertType);
    r.ReadInt("onFireAdditionalAlertSkipCount", c.onFireAdditionalAlertSkipCount, Missing::Allow);
    ReadText(r, "allGamesAppStoreURLString", c.allGamesAppStoreURLString);
    ReadText(r, "allGamesGooglePlayURLString", c.allGamesGooglePlayURLString);
    return c;
}

// Numbers and switches are written even when they are zero or false, so a default configuration
// still names them.
Platform::Json::Value AdsConfiguration::ToJson() const {
    Platform::Json::ObjectWriter w;
    w.WriteBool("isInterstitialLevelStartEnabled", isInterstitialLevelStartEnabled);
    w.WriteFloat("interstitialDelayDuration", interstitialDelayDuration);
    WriteDouble(w, "interstitialRevenueDropMultiplier", interstitialRevenueDropMultiplier);
    w.WriteInt("interstitialsMinNumberBeforeDropMultiplier", interstitialsMinNumberBeforeDropMultiplier);
    w.WriteInt("interstitialDisablePeriod", interstitialDisablePeriod);
    w.WriteInt("gameOnFirePeriod", gameOnFirePeriod);
    w.WriteInt("gamePlayDuration", gamePlayDuration);
    w.WriteBool("isRewardedEnabled", isRewardedEnabled);
    w.WriteBool("onFireAlertEnabled", onFireAlertEnabled);
    w.WriteInt("onFireAlertSkipCount", onFireAlertSkipCount);
    WriteText(w, "onFireDefaultAlertType", onFireDefaultAlertType);
    WriteText(w, "onFireAdditionalAlertType", onFireAdditionalAlertType);
    w.WriteInt("onFireAdditionalAlertSkipCount", onFireAdditionalAlertSkipCount);
    WriteText(w, "allGamesAppStoreURLString", allGamesAppStoreURLString);
    WriteText(w, "allGamesGooglePlayURLString", allGamesGooglePlayURLString);
    return w.Take();
}

}  // namespace Brio
