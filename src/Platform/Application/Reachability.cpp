/*
 * Tells which kind of network link the machine has, from its interface list and the kernel's sysfs
 * entries. Current calls ListInterfaces, which merges the system's per-address entries into one
 * record per interface, and passes the records to Classify, which asks KindOf about each usable
 * one until a non-mobile link turns up. No packet is sent: the answer means that an address is
 * present, not that a server responds.
 */
#include "Platform/Application/Reachability.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "Platform/Engine/Log.h"

namespace Platform::Application {

namespace {

// Loopback and link-local addresses are there without any network to reach.
bool IsRoutable(const sockaddr* address) {
    // getifaddrs may leave the address null for an interface that has none.
    if (!address) return false;
    if (address->sa_family == AF_INET) {
        const auto host = ntohl(reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr);
        return (host >> 24) != 127 && (host >> 16) != 0xA9FE;  // 127/8, 169.254/16
    }
    if (address->sa_family == AF_INET6) {
        const in6_addr& a = reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr;
        return !IN6_IS_ADDR_LOOPBACK(&a) && !IN6_IS_ADDR_LINKLOCAL(&a) && !IN6_IS_ADDR_UNSPECIFIED(&a);
    }
    return false;
}

bool SaysWwan(const std::filesystem::path& uevent) {
    std::ifstream in(uevent);
    std::string line;
    // If the file cannot be opened, the first getline fails and the answer is false.
    while (std::getline(in, line)) {
        if (line == "DEVTYPE=wwan") return true;
    }
    return false;
}

}  // namespace

const char* ToString(NetworkLink link) {
    switch (link) {
        case NetworkLink::None: return "none";
        case NetworkLink::WiFi: return "Wi-Fi";
        case NetworkLink::Wired: return "LAN";
        case NetworkLink::Mobile: return "mobile data";
    }
    return "none";
}

std::optional<std::vector<Reachability::Interface>> Reachability::ListInterfaces(std::string& error) {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) {
        error = std::strerror(errno);
        return std::nullopt;
    }
    std::vector<Interface> out;
    // The list has an entry per address, so eth0 with an IPv4 and an IPv6 address shows up more
    // than once and is merged by name.
    for (const ifaddrs* a = list; a; a = a->ifa_next) {
        if (!a->ifa_name) continue;
        Interface* entry = nullptr;
        for (Interface& i : out) {
            if (i.name == a->ifa_name) entry = &i;
        }
        // emplace_back may move the vector's elements, so this pointer is used within the current
        // pass and looked up again in the next.
        if (!entry) entry = &out.emplace_back(Interface{a->ifa_name});
        entry->up = entry->up || (a->ifa_flags & IFF_UP) != 0;
        entry->loopback = entry->loopback || (a->ifa_flags & IFF_LOOPBACK) != 0;
        // Flags are combined with "or": one routable address is enough, even if a link-local one
        // follows.
        entry->routableAddress = entry->routableAddress || IsRoutable(a->ifa_addr);
    }
    ::freeifaddrs(list);
    return out;
}

NetworkLink Reachability::KindOf(const std::string& name, const std::filesystem::path& sysClassNet) {
    // The error_code overloads make a failed lookup read as "not there" instead of throwing.
    std::error_code ec;
    const std::filesystem::path dir = sysClassNet / name;
    if (std::filesystem::exists(dir / "wireless", ec) || std::filesystem::exists(dir / "phy80211", ec)) return NetworkLink::WiFi;
    if (SaysWwan(dir / "uevent")) return NetworkLink::Mobile;
    // This is the fallback, so a bridge or tunnel without those markers also counts as wired.
    return NetworkLink::Wired;
}

NetworkLink Reachability::Classify(const std::vector<Interface>& interfaces, const std::filesystem::path& sysClassNet) {
    NetworkLink found = NetworkLink::None;
    for (const Interface& i : interfaces) {
        if (!i.up || i.loopback || !i.routableAddress) continue;
        const NetworkLink kind = KindOf(i.name, sysClassNet);
        // A local network wins over mobile data, as a phone prefers Wi-Fi.
        if (kind != NetworkLink::Mobile) return kind;
        // Mobile is just remembered while the search goes on: wwan0 followed by eth0 gives Wired,
        // wwan0 alone gives Mobile.
        found = kind;
    }
    return found;
}

NetworkLink Reachability::Current() {
    std::string error;
    const std::optional<std::vector<Interface>> interfaces = ListInterfaces(error);
    if (!interfaces) {
        Engine::Log::Warning("[Application] The network interfaces cannot be listed (" + error + "); the network reads as not reachable");
        return NetworkLink::None;
    }
    return Classify(*interfaces);
}

}  // namespace Platform::Application
