// The hub plug-in on the desktop: the static methods of
// "com.ferrox.androidplugin.ContentProviderHelper", answered from the hub store afresh at
// every call (on a phone they query the hub app's content provider).
//
//   getUserId(ContentResolver) String            getRefCode(ContentResolver) String
//   getAllGames(ContentResolver) String           getCurrentGameOnFire(ContentResolver) String
//   setNextGameOnFire(String, double, ContentResolver) String
//   setInterstitialDate(String, double, double, ContentResolver) boolean
//   setLastPlayDate(String, double, ContentResolver) void
//   isVPNEnabled(Activity) boolean
//   encrypt(String text, String publicKeyPem) String     (HubCipher; "" when it cannot)
//   decrypt(String signedText, String publicKeyPem) String (the verified payload, or null)
//
// No hub store (the hub was never used here) reads as an empty hub: null texts, false flags,
// writes dropped. A store that is busy, damaged or newer, or a value it refuses, raises the
// Java exception a content provider would ("android.database.sqlite.SQLiteDatabaseLockedException",
// "...SQLiteDatabaseCorruptException", "java.lang.IllegalArgumentException").
#pragma once

#include <functional>

#include "Platform/AndroidBridge/Desktop/DesktopClass.h"

namespace Platform::AndroidBridge::Desktop {

class ContentProviderHelper {
public:
    static constexpr const char* CLASS_NAME = "com.ferrox.androidplugin.ContentProviderHelper";

    static DesktopClass Definition();

    // The hub's clock (Unix seconds) for on-fire periods; the system clock unless replaced.
    static void SetClock(std::function<double()> nowUnixSeconds);
    static double Now();
};

}  // namespace Platform::AndroidBridge::Desktop
