#include "Platform/AndroidBridge/Desktop/VpnDetector.h"

#include <chrono>

#include <ifaddrs.h>
#include <net/if.h>

#include <cerrno>
#include <cstring>

#include "Platform/AndroidBridge/JavaException.h"

namespace Platform::AndroidBridge::Desktop {

bool VpnDetector::IsVpnName(std::string_view name) {
    for (std::string_view prefix : {"tun", "tap", "wg", "ppp"}) {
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
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) throw JavaException("java.net.SocketException", std::strerror(errno));
    std::vector<Interface> out;
    for (const ifaddrs* a = list; a; a = a->ifa_next) {
        if (!a->ifa_name) continue;
        const bool up = (a->ifa_flags & IFF_UP) != 0;
        bool found = false;
        for (Interface& i : out) {
            if (i.name == a->ifa_name) {
                i.up = i.up || up;
                found = true;
            }
        }
        if (!found) out.push_back({a->ifa_name, up});
    }
    ::freeifaddrs(list);
    return out;
}

bool VpnDetector::IsVpnUp() {
    using Clock = std::chrono::steady_clock;
    static Clock::time_point listedAt{};
    static bool listed = false;
    static bool up = false;
    const Clock::time_point now = Clock::now();
    if (!listed || std::chrono::duration<double>(now - listedAt).count() >= CACHE_SECONDS) {
        up = AnyVpnUp(ListInterfaces());
        listed = true;
        listedAt = now;
    }
    return up;
}

}  // namespace Platform::AndroidBridge::Desktop
