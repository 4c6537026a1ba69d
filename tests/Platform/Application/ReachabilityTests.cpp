// Reachability from the machine's network interfaces: a table of interface sets against a
// made-up /sys/class/net, and the real reading inside a network namespace with nothing up.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "Platform/Application/IsolatedNetwork.h"
#include "Platform/Application/Reachability.h"

namespace Platform::Application {
namespace {

namespace fs = std::filesystem;
using Interface = Reachability::Interface;

// Builds a small copy of the sysfs layout with just the marks that tell one kind of interface from
// another. The random suffix keeps runs at the same time out of each other's directories.
class ReachabilityTest : public ::testing::Test {
protected:
    void SetUp() override {
        sys = fs::temp_directory_path() / ("coverun-sysnet-" + std::to_string(std::random_device{}()));
        for (const char* name : {"lo", "eth0", "wlan0", "wlp2s0", "wwan0", "tun0"}) fs::create_directories(sys / name);
        // The two Wi-Fi interfaces carry one mark each, so either must be enough without the
        // other.
        fs::create_directories(sys / "wlan0" / "wireless");
        fs::create_directories(sys / "wlp2s0" / "phy80211");
        std::ofstream(sys / "wwan0" / "uevent") << "DEVTYPE=wwan\nINTERFACE=wwan0\n";
        // A uevent without a DEVTYPE line leaves eth0 as a plain cable, so the file's mere
        // presence must not make it a modem.
        std::ofstream(sys / "eth0" / "uevent") << "INTERFACE=eth0\n";
    }
    void TearDown() override { fs::remove_all(sys); }
    fs::path sys;
};

TEST_F(ReachabilityTest, TheLinkComesFromTheInterfacesThatAreUpWithAnAddress) {
    // The flags after the name are, in order: up, loopback, and has a routable address.
    const Interface lo{"lo", true, true, false};
    struct Case {
        const char* name;
        std::vector<Interface> interfaces;
        NetworkLink link;
    };
    // The modem is listed before the Wi-Fi in the case where Wi-Fi wins, so the result comes from
    // a preference and not from the first match. With wlan0 down, the same pair gives Mobile,
    // because an interface that is down is dropped before the kinds are compared.
    const Case cases[] = {
        {"nothing at all", {}, NetworkLink::None},
        {"loopback only", {lo}, NetworkLink::None},
        {"loopback with a routable-looking flag is still loopback", {{"lo", true, true, true}}, NetworkLink::None},
        {"a cable that is down", {lo, {"eth0", false, false, true}}, NetworkLink::None},
        {"a cable up without an address (or only link-local)", {lo, {"eth0", true, false, false}}, NetworkLink::None},
        {"a cable up with an address", {lo, {"eth0", true, false, true}}, NetworkLink::Wired},
        {"Wi-Fi by its wireless directory", {lo, {"wlan0", true, false, true}}, NetworkLink::WiFi},
        {"Wi-Fi by its phy80211 link", {lo, {"wlp2s0", true, false, true}}, NetworkLink::WiFi},
        {"a modem by its device type", {lo, {"wwan0", true, false, true}}, NetworkLink::Mobile},
        {"Wi-Fi wins over the modem", {lo, {"wwan0", true, false, true}, {"wlan0", true, false, true}}, NetworkLink::WiFi},
        {"a down Wi-Fi leaves the modem", {lo, {"wwan0", true, false, true}, {"wlan0", false, false, true}}, NetworkLink::Mobile},
        {"an interface sysfs does not know reads as wired", {lo, {"veth9", true, false, true}}, NetworkLink::Wired},
    };
    // The sysfs root is passed in, so the machine's own interfaces have no part in these results.
    for (const Case& c : cases) EXPECT_EQ(Reachability::Classify(c.interfaces, sys), c.link) << c.name;
}

TEST_F(ReachabilityTest, InANamespaceWithNoInterfaceUpNothingIsReachable) {
    // The guard comes before any reading, because the calls below must run on this thread while it
    // is inside the new namespace. Its destructor takes the thread back, also when an assertion
    // returns early.
    NetworkTest::IsolatedNetwork isolated;
    if (!isolated.Entered()) GTEST_SKIP() << isolated.Why();
    std::string error;
    const auto interfaces = Reachability::ListInterfaces(error);
    // An empty result means the reading failed, which is different from a list without interfaces;
    // the assertion also guards the dereferences below.
    ASSERT_TRUE(interfaces) << error;
    ASSERT_EQ(interfaces->size(), 1u);
    EXPECT_EQ(interfaces->at(0).name, "lo");
    EXPECT_FALSE(interfaces->at(0).up);
    EXPECT_EQ(Reachability::Current(), NetworkLink::None);

    // With lo down, None could come from the up flag alone. Raising it shows that loopback is
    // ruled out for being loopback.
    ASSERT_TRUE(isolated.LoopbackUp());
    ASSERT_TRUE(Reachability::ListInterfaces(error)->at(0).up);
    EXPECT_EQ(Reachability::Current(), NetworkLink::None) << "loopback alone reaches nothing";
}

}  // namespace
}  // namespace Platform::Application
