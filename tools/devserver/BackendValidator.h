// The records of the hub backend and the ad-reward registration service: the outer body
// {"user","data"} and the three inner records, each with exactly its members, in order, of
// their JSON types, plus the few value rules the servers rely on.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace Devserver {

enum class BackendEndpoint { HallOfFame, AdReward, AdsRevenue };

class BackendValidator {
public:
    // Empty when `text` is the outer body; else why not. `user` and `data` receive its members.
    static std::string CheckOuter(std::string_view text, std::string& user, std::string& data);

    // Empty when `inner` is the endpoint's record sent for `user`; else why not. `record`
    // receives the parsed record.
    static std::string CheckInner(BackendEndpoint endpoint, std::string_view inner, const std::string& user, nlohmann::ordered_json& record);

    static const char* Path(BackendEndpoint endpoint);
};

}  // namespace Devserver
