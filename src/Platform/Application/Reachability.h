// Whether this machine can reach a network, and over what, read afresh from its network
// interfaces at every call (getifaddrs and /sys/class/net): no interface that is up and holds
// an address beyond loopback and link-local means not reachable; otherwise the link is Wi-Fi
// when such an interface is wireless, mobile data when it is a modem (wwan), else wired LAN.
// A phone's "reachable over a local area network" covers Wi-Fi and wired alike.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace Platform::Application {

enum class NetworkLink { None, WiFi, Wired, Mobile };
const char* ToString(NetworkLink link);

class Reachability {
public:
    struct Interface {
        std::string name;
        bool up = false;
        bool loopback = false;
        bool routableAddress = false;  // an IPv4 or IPv6 address that is not loopback or link-local
    };

    // The link over which this machine reaches a network now.
    static NetworkLink Current();

    // The system's interfaces, one entry per name; none, with `error` set, when they cannot be
    // listed.
    static std::optional<std::vector<Interface>> ListInterfaces(std::string& error);

    // The link `interfaces` give, with the kind of each interface read under `sysClassNet`.
    static NetworkLink Classify(const std::vector<Interface>& interfaces, const std::filesystem::path& sysClassNet = "/sys/class/net");
    static NetworkLink KindOf(const std::string& name, const std::filesystem::path& sysClassNet = "/sys/class/net");
};

}  // namespace Platform::Application
