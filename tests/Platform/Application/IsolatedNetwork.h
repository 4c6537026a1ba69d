// Moves the calling thread into a network namespace of its own for the guard's life: only a
// loopback interface, down, so nothing is reachable. Other threads (an in-process server) stay
// where they were. Needs the right to make namespaces (root here); Entered() says whether it
// worked, and Why() why not, for a skip with a clear message.
#pragma once

#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace NetworkTest {

class IsolatedNetwork {
public:
    IsolatedNetwork() {
        original_ = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
        if (original_ < 0) {
            why_ = std::string("cannot note this thread's network namespace: ") + std::strerror(errno);
            return;
        }
        if (::unshare(CLONE_NEWNET) != 0) {
            why_ = std::string("network namespaces are not allowed here (unshare: ") + std::strerror(errno) + ")";
            return;
        }
        entered_ = true;
    }
    ~IsolatedNetwork() {
        if (entered_) ::setns(original_, CLONE_NEWNET);
        if (original_ >= 0) ::close(original_);
    }
    IsolatedNetwork(const IsolatedNetwork&) = delete;
    IsolatedNetwork& operator=(const IsolatedNetwork&) = delete;

    bool Entered() const { return entered_; }
    const std::string& Why() const { return why_; }

    // Brings the namespace's loopback interface up (it starts down).
    bool LoopbackUp() const {
        const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (s < 0) return false;
        ifreq request{};
        std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
        bool ok = ::ioctl(s, SIOCGIFFLAGS, &request) == 0;
        request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP);
        ok = ok && ::ioctl(s, SIOCSIFFLAGS, &request) == 0;
        ::close(s);
        return ok;
    }

private:
    int original_ = -1;
    bool entered_ = false;
    std::string why_;
};

}  // namespace NetworkTest
