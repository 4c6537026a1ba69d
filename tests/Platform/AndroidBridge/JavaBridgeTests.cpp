// The bridge's calls fail the way JNI fails, and the desktop's Android classes answer from the
// hub store's registry of installed apps.
#include <gtest/gtest.h>

#include "Platform/AndroidBridge/AndroidJavaClass.h"
#include "Platform/AndroidBridge/Desktop/VpnDetector.h"
#include "Support/HubTestEnv.h"

namespace Platform::AndroidBridge {
namespace {

using HubTest::HubEnv;

// Runs the call and turns its outcome into a string, so each expectation is one comparison. Only
// JavaException is caught; any other exception escapes and fails the test.
std::string JavaClassOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const JavaException& e) {
        return e.JavaClass();
    }
    return "no exception";
}

TEST(JavaBridgeTest, MissingClassesMethodsAndSignaturesFailAsJniDoes) {
    HubEnv env;
    // The lookup happens in the constructor, so a missing class fails before any method is called.
    EXPECT_EQ(JavaClassOf([] { AndroidJavaClass("com.ferrox.androidplugin.Missing"); }), "java.lang.ClassNotFoundException");
    AndroidJavaClass helper("com.ferrox.androidplugin.ContentProviderHelper");
    AndroidJavaObject activity = AndroidJavaClass::CurrentActivity();
    AndroidJavaObject resolver = activity.Call<AndroidJavaObject>("getContentResolver");
    EXPECT_EQ(resolver.ClassName(), "android.content.ContentResolver");

    // The calls are stored as functions and run only in the loop below, where each one's exception
    // is caught separately.
    struct Case {
        const char* what;
        std::function<void()> call;
        const char* javaClass;
    };
    // The call that fits is a static getUserId taking one ContentResolver and returning an
    // optional string. Most rows change one part of it, and JNI finds methods by name and full
    // signature, so a wrong result type also means no such method. A null resolver still fits the
    // signature and fails later, as a null pointer.
    const Case cases[] = {
        {"unknown method", [&] { helper.CallStatic<std::optional<std::string>>("getUserName", resolver); }, "java.lang.NoSuchMethodError"},
        {"missing argument", [&] { helper.CallStatic<std::optional<std::string>>("getUserId"); }, "java.lang.NoSuchMethodError"},
        {"wrong argument type", [&] { helper.CallStatic<std::optional<std::string>>("getUserId", "resolver"); }, "java.lang.NoSuchMethodError"},
        {"wrong object class", [&] { helper.CallStatic<std::optional<std::string>>("getUserId", activity); }, "java.lang.NoSuchMethodError"},
        {"wrong result type", [&] { helper.CallStatic<bool>("getUserId", resolver); }, "java.lang.NoSuchMethodError"},
        {"instance method called statically", [&] { helper.CallStatic<AndroidJavaObject>("getPackageManager"); }, "java.lang.NoSuchMethodError"},
        {"null receiver", [&] { AndroidJavaObject().Call<AndroidJavaObject>("getPackageManager"); }, "java.lang.NullPointerException"},
        {"null resolver", [&] { helper.CallStatic<std::optional<std::string>>("getUserId", AndroidJavaObject()); }, "java.lang.NullPointerException"},
    };
    for (const Case& c : cases) EXPECT_EQ(JavaClassOf(c.call), c.javaClass) << c.what;

    // A build without the plug-in.
    Desktop::DesktopJavaRuntime::Instance().RemoveClass("com.ferrox.androidplugin.ContentProviderHelper");
    // The same constructor succeeded at the start of this test, so the failure comes from removing
    // the class.
    EXPECT_EQ(JavaClassOf([] { AndroidJavaClass("com.ferrox.androidplugin.ContentProviderHelper"); }), "java.lang.ClassNotFoundException");
}

TEST(JavaBridgeTest, LaunchIntentsExistOnlyForRegisteredAppsWithAProgram) {
    HubEnv env;
    // The package manager is taken before any hub store exists and is used throughout, so each
    // query has to look at the registry as it is at that moment.
    AndroidJavaObject pm = AndroidJavaClass::CurrentActivity().Call<AndroidJavaObject>("getPackageManager");
    // A missing store reads as "not installed": the answer is a null object and not an exception.
    EXPECT_TRUE(pm.Call<AndroidJavaObject>("getLaunchIntentForPackage", "com.ferrox.jellylink").IsNull()) << "no hub store";
    {
        auto hub = env.Store();
        hub.RegisterApp("com.ferrox.jellylink", {"/bin/true"});
        // An empty command registers the app without anything to start, which is the case checked
        // further down.
        hub.RegisterApp("com.ferrox.widget", {});
    }
    AndroidJavaObject intent = pm.Call<AndroidJavaObject>("getLaunchIntentForPackage", "com.ferrox.jellylink");
    ASSERT_FALSE(intent.IsNull());
    EXPECT_EQ(intent.Call<std::optional<std::string>>("getPackage"), "com.ferrox.jellylink");
    AndroidJavaObject same = intent.Call<AndroidJavaObject>("putExtra", "action", "TapJoy");
    EXPECT_EQ(same.Peer(), intent.Peer()) << "putExtra returns the intent for chaining";
    // The extra was put through the call's returned object and is read from the original, so both
    // must share one intent.
    EXPECT_EQ(intent.Call<std::optional<std::string>>("getStringExtra", "action"), "TapJoy");
    EXPECT_TRUE(pm.Call<AndroidJavaObject>("getLaunchIntentForPackage", "com.ferrox.widget").IsNull()) << "installed without launcher entry";
    // HubStore throws for such a name, but this query answers null, as for a package that is not
    // installed.
    EXPECT_TRUE(pm.Call<AndroidJavaObject>("getLaunchIntentForPackage", "com.x;reboot").IsNull());

    // The intent is still held here. Starting it has to consult the registry again and not rely on
    // the earlier lookup.
    env.Store().RemoveApp("com.ferrox.jellylink");
    EXPECT_EQ(JavaClassOf([&] { AndroidJavaClass::CurrentActivity().Call("startActivity", intent); }),
              "android.content.ActivityNotFoundException")
        << "an app removed after its intent was taken";
}

TEST(JavaBridgeTest, VpnInterfacesAreTunTapWireGuardAndPppThatAreUp) {
    using Desktop::VpnDetector;
    // "wg-office" shows that the rest of the name need not be a number.
    for (const char* name : {"tun0", "tap1", "wg0", "wg-office", "ppp0"}) EXPECT_TRUE(VpnDetector::IsVpnName(name)) << name;
    for (const char* name : {"lo", "eth0", "wlan0", "enp3s0", "docker0", "veth12", "br-1"}) EXPECT_FALSE(VpnDetector::IsVpnName(name)) << name;
    // One interface must have both a VPN name and be up. Here eth0 is up but no VPN, and tun0 is a
    // VPN but down.
    EXPECT_FALSE(VpnDetector::AnyVpnUp({{"eth0", true}, {"tun0", false}}));
    EXPECT_TRUE(VpnDetector::AnyVpnUp({{"eth0", true}, {"wg0", true}}));
    // This reads the real interfaces of the machine running the test, so only the loopback is
    // expected, and nothing is said about a VPN.
    const auto interfaces = VpnDetector::ListInterfaces();
    EXPECT_TRUE(std::any_of(interfaces.begin(), interfaces.end(), [](const auto& i) { return i.name == "lo"; }));
}

}  // namespace
}  // namespace Platform::AndroidBridge
