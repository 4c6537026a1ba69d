/*
 * Lists the network interfaces, looks for one that is up with a tunnel-style name prefix, and
 * keeps the yes or no between calls.
 */
#include "Platform/AndroidBridge/Desktop/VpnDetector.h"

#include <chrono>

#include "Platform/AndroidBridge/JavaException.h"
#include "Platform/Application/Reachability.h"

namespace Platform::AndroidBridge::Desktop {

bool VpnDetector::IsVpnName(std::string_view name) {
    for (std::string_view prefix : {"tun", "tap", "wg", "ppp"}) {
        // substr stops at the end of a short name, so "tu" just compares unequal; "tun0" matches,
        // "eth0" does not.
        if (name.substr(0, prefix.size()) == prefix) return true;
    }
    return false;
}

bool VpnDetector::AnyVpnUp(const std::vector<Interface>& interfaces) {
    for (const Interface& i : interfaces) {
        if (i.up && IsVpnName(i.name)) return true;
    }
    return false;
}

std::vector<VpnDetector::Interface> VpnDetector::ListInterfaces() {
    std::string error;
    const auto interfaces = Application::Reachability::ListInterfaces(error);
    if (!interfaces) throw JavaException("java.net.SocketException", error);
    std::vector<Interface> out;
    for (const auto& i : *interfaces) out.push_back({i.name, i.up});
    return out;
}

bool VpnDetector::IsVpnUp() {
    using Clock = std::chrono::steady_clock;
    static Clock::time_point listedAt{};
    static bool listed = false;
    static bool up = false;
    const Clock::time_point now = Clock::now();
    // The flag forces the first listing, as the steady clock's epoch is unspecified; afterwards an
    // answer 0.4 s old is reused and one 1.0 s old is not.
    if (!listed || std::chrono::duration<double>(now - listedAt).count() >= CACHE_SECONDS) {
        // If this throws, the time stays unchanged and the next call lists again.
        up = AnyVpnUp(ListInterfaces());
        listed = true;
        listedAt = now;
    }
    return up;
}

}  // namespace Platform::AndroidBridge::Desktop
