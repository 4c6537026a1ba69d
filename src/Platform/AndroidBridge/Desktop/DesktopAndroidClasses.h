// The Android classes the game reaches through the bridge, as the desktop provides them:
//   android.app.Activity            getContentResolver(), getPackageManager(), startActivity(Intent)
//   android.content.ContentResolver (handed to the plug-in; the desktop hub store needs no state)
//   android.content.pm.PackageManager  getLaunchIntentForPackage(String): an intent, or null
//                                   when the hub's registry does not hold a program for it
//   android.content.Intent          putExtra(String, String), getStringExtra(String), getPackage()
// Installed apps are the hub store's registry; starting one runs its argument vector.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "Platform/AndroidBridge/Desktop/DesktopClass.h"

namespace Platform::AndroidBridge::Desktop {

class DesktopAndroidClasses {
public:
    static constexpr const char* ACTIVITY = "android.app.Activity";
    static constexpr const char* CONTENT_RESOLVER = "android.content.ContentResolver";
    static constexpr const char* PACKAGE_MANAGER = "android.content.pm.PackageManager";
    static constexpr const char* INTENT = "android.content.Intent";

    static std::vector<DesktopClass> Definitions();
};

// A launch intent: the package it starts and its string extras in the order they were put.
class DesktopIntent final : public DesktopObject {
public:
    explicit DesktopIntent(std::string package) : DesktopObject(DesktopAndroidClasses::INTENT), package_(std::move(package)) {}
    const std::string& Package() const { return package_; }
    std::vector<std::pair<std::string, std::string>>& Extras() { return extras_; }

private:
    std::string package_;
    std::vector<std::pair<std::string, std::string>> extras_;
};

}  // namespace Platform::AndroidBridge::Desktop
