// Whether the device can reach the network, and over what.
#pragma once

namespace Brio {

enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

const char* ToString(NetworkReachability reachability);

}  // namespace Brio
