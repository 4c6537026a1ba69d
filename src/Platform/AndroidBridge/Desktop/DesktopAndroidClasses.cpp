/*
 * Provides the Android classes needed to start another app: an activity, its content resolver, the
 * package manager and intents. A launch goes from the activity to the package manager, which makes
 * an intent for a registered app, then through putExtra and back to startActivity. The intent
 * carries just the package name and the extras; the program to run is looked up in the hub's
 * registry both when the intent is made and when it is started.
 */
#include "Platform/AndroidBridge/Desktop/DesktopAndroidClasses.h"

#include <memory>

#include "Platform/AndroidBridge/Desktop/AppLauncher.h"
#include "Platform/AndroidBridge/Desktop/HubStore.h"
#include "Platform/AndroidBridge/Desktop/HubStoreReader.h"
#include "Platform/AndroidBridge/JavaException.h"

namespace Platform::AndroidBridge::Desktop {

namespace {

using Args = std::vector<JavaValue>;

// Raises NullPointerException, unlike the hub helper's function of the same name, which raises
// IllegalArgumentException.
const std::string& RequireText(const JavaValue& v, const char* what) {
    if (!v.text) throw JavaException("java.lang.NullPointerException", std::string(what) + " is null");
    return *v.text;
}

// The registry entry of an installed app, or none (not installed, or the hub has no store).
std::optional<HubStore::App> InstalledApp(const std::string& package) {
    try {
        // The entry is returned by value, so callers can keep it after the reader's connection is
        // dropped.
        return HubStoreReader::Get().FindApp(package);
    } catch (const HubStoreError&) {
        // Every store error ends up here, so a busy or damaged store also reads as "not installed"
        // and raises nothing.
        HubStoreReader::Drop();
        return std::nullopt;
    }
}

DesktopClass Activity() {
    DesktopClass c{DesktopAndroidClasses::ACTIVITY, {}, {}};
    c.instanceMethods.push_back({"getContentResolver", {}, JavaType::Object(DesktopAndroidClasses::CONTENT_RESOLVER),
                                 [](DesktopObject*, const Args&) {
                                     // Each call makes a new object that holds nothing but its
                                     // class name, so two calls give distinct resolvers.
                                     return JavaValue::Of(std::make_shared<DesktopObject>(DesktopAndroidClasses::CONTENT_RESOLVER));
                                 }});
    c.instanceMethods.push_back({"getPackageManager", {}, JavaType::Object(DesktopAndroidClasses::PACKAGE_MANAGER),
                                 [](DesktopObject*, const Args&) {
                                     return JavaValue::Of(std::make_shared<DesktopObject>(DesktopAndroidClasses::PACKAGE_MANAGER));
                                 }});
    c.instanceMethods.push_back(
        {"startActivity", {JavaType::Object(DesktopAndroidClasses::INTENT)}, JavaType::Void(), [](DesktopObject*, const Args& a) {
             // The cast gives null both for a null argument and for an object that is not a
             // DesktopIntent, so the check below covers the two cases.
             auto* intent = dynamic_cast<DesktopIntent*>(a[0].object.get());
             if (!intent) throw JavaException("java.lang.NullPointerException", "startActivity with a null intent");
             // Resolved again at start, as Android does: the app may have gone since.
             const std::optional<HubStore::App> app = InstalledApp(intent->Package());
             // An app registered with an empty argument vector has nothing to start and is treated
             // as absent.
             if (!app || app->argv.empty()) {
                 throw JavaException("android.content.ActivityNotFoundException", "No Activity found to handle Intent { pkg=" + intent->Package() + " }");
             }
             // The last argument asks for background reaping, because the calling process keeps
             // running after the launch and would otherwise collect zombies.
             const AppLauncher::Result started = AppLauncher::Launch(app->argv, intent->Extras(), true);
             // A relative program path, an unusable extra and a failed process start all surface
             // as this one exception, told apart by the message.
             if (!started.ok) throw JavaException("android.content.ActivityNotFoundException", started.error);
             return JavaValue::Void();
         }});
    return c;
}

DesktopClass PackageManager() {
    DesktopClass c{DesktopAndroidClasses::PACKAGE_MANAGER, {}, {}};
    c.instanceMethods.push_back({"getLaunchIntentForPackage", {JavaType::String()}, JavaType::Object(DesktopAndroidClasses::INTENT),
                                 [](DesktopObject*, const Args& a) {
                                     const std::string& package = RequireText(a[0], "packageName");
                                     const std::optional<HubStore::App> app = InstalledApp(package);
                                     // An unknown package is answered with a null that still
                                     // carries the intent class, not with an exception, so callers
                                     // have to test the result before using it.
                                     if (!app || app->argv.empty()) return JavaValue::Of(nullptr, DesktopAndroidClasses::INTENT);
                                     // Only the package name is stored, which is why startActivity
                                     // has to look up the program again. The intent must be owned
                                     // by a shared_ptr, since putExtra calls shared_from_this on
                                     // it.
                                     return JavaValue::Of(std::make_shared<DesktopIntent>(package));
                                 }});
    return c;
}

DesktopClass Intent() {
    DesktopClass c{DesktopAndroidClasses::INTENT, {}, {}};
    c.instanceMethods.push_back({"putExtra", {JavaType::String(), JavaType::String()}, JavaType::Object(DesktopAndroidClasses::INTENT),
                                 [](DesktopObject* self, const Args& a) {
                                     // The cast is unchecked and relies on objects of the intent
                                     // class being created as DesktopIntent.
                                     auto* intent = static_cast<DesktopIntent*>(self);
                                     const std::string& key = RequireText(a[0], "name");
                                     // These are the checks that Launch makes too; applying them
                                     // here makes a bad extra fail where it is added and not later
                                     // at the start.
                                     if (!AppLauncher::IsValidExtraKey(key) || (a[1].text && !AppLauncher::IsValidExtraValue(*a[1].text))) {
                                         throw JavaException("java.lang.IllegalArgumentException", "an extra the desktop cannot pass on");
                                     }
                                     auto& extras = intent->Extras();
                                     // Removing the old entry first keeps keys unique and moves a
                                     // replaced one to the end: with mode=a and id=1, putting
                                     // mode=b leaves id=1, mode=b. A null value just removes the
                                     // key.
                                     std::erase_if(extras, [&](const auto& e) { return e.first == key; });
                                     if (a[1].text) extras.emplace_back(key, *a[1].text);
                                     // putExtra returns the same intent for chaining.
                                     return JavaValue::Of(intent->shared_from_this());
                                 }});
    c.instanceMethods.push_back({"getStringExtra", {JavaType::String()}, JavaType::String(), [](DesktopObject* self, const Args& a) {
                                     const std::string& key = RequireText(a[0], "name");
                                     // Since putExtra keeps keys unique, the first match is the
                                     // only one.
                                     for (const auto& [k, v] : static_cast<DesktopIntent*>(self)->Extras()) {
                                         if (k == key) return JavaValue::Of(std::optional<std::string>(v));
                                     }
                                     // A key that was never put gives a null String, which differs
                                     // from an extra whose value is empty.
                                     return JavaValue::Of(std::optional<std::string>());
                                 }});
    c.instanceMethods.push_back({"getPackage", {}, JavaType::String(), [](DesktopObject* self, const Args&) {
                                     return JavaValue::Of(std::optional<std::string>(static_cast<DesktopIntent*>(self)->Package()));
                                 }});
    return c;
}

}  // namespace

std::vector<DesktopClass> DesktopAndroidClasses::Definitions() {
    std::vector<DesktopClass> out;
    out.push_back(Activity());
    // Registered without methods, because the resolver serves only as an argument that the hub
    // helper checks for null.
    out.push_back({CONTENT_RESOLVER, {}, {}});
    out.push_back(PackageManager());
    out.push_back(Intent());
    return out;
}

}  // namespace Platform::AndroidBridge::Desktop
