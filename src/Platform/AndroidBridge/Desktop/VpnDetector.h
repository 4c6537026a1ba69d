// Whether a VPN carries the device's traffic, from the network interfaces: a tun, tap, wg
// (WireGuard) or ppp interface that is up.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Platform::AndroidBridge::Desktop {

class VpnDetector {
public:
    struct Interface {
        std::string name;
        bool up = false;
    };

    static bool IsVpnName(std::string_view name);
    static bool AnyVpnUp(const std::vector<Interface>& interfaces);
    // The system's interfaces, one entry per name. Throws JavaException
    // ("java.net.SocketException") when they cannot be listed.
    static std::vector<Interface> ListInterfaces();

    // AnyVpnUp(ListInterfaces()), listed at most once per CACHE_SECONDS: every analytics event
    // asks, and a VPN coming up is seen within that time. Throws as ListInterfaces does.
    static constexpr double CACHE_SECONDS = 1.0;  // seconds of steady (monotonic) time
    static bool IsVpnUp();
};

}  // namespace Platform::AndroidBridge::Desktop
