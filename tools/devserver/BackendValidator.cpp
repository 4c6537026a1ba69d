/*
 * Checks the two JSON layers of a backend request and reports the outcome as text, where an empty
 * string means accepted and anything else is the reason for refusal. DevServer::Backend runs
 * CheckOuter on the body, decrypts the data it hands back, then passes the plain text and the
 * outer user to CheckInner. Both compare the parsed object with a table of members before they
 * read a value, so the later lookups by name cannot miss or meet a wrong type. Parsing uses
 * ordered_json because member order is part of the check, and a plain json object would sort its
 * keys.
 */
#include "devserver/BackendValidator.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace Devserver {

namespace {

using Json = nlohmann::ordered_json;

enum class Type { Text, Flag, Int32, Number };

struct Member {
    const char* name;
    Type type;
};

// The order of the entries is itself a rule: CheckMembers pairs the n-th member of the object with
// the n-th entry here, so rearranging a table changes what is accepted.
constexpr Member kOuter[] = {{"user", Type::Text}, {"data", Type::Text}};
constexpr Member kUpdateCounter[] = {{"ref_code", Type::Text}, {"action", Type::Text}, {"on_fire", Type::Flag}, {"multiplier", Type::Int32}};
constexpr Member kAdsInfo[] = {{"user_id", Type::Text}, {"adUnitIdentifier", Type::Text}, {"customData", Type::Text},
                               {"action", Type::Text},  {"on_fire", Type::Flag},          {"multiplier", Type::Int32}};
constexpr Member kAdsRevenue[] = {{"user_id", Type::Text}, {"ref_code", Type::Text}, {"country", Type::Text}, {"currency", Type::Text},
                                  {"reward", Type::Number}, {"event_id", Type::Text}, {"on_fire", Type::Flag}};

const char* TypeText(Type t) {
    switch (t) {
        case Type::Text: return "a string";
        case Type::Flag: return "true or false";
        case Type::Int32: return "a 32-bit integer";
        case Type::Number: return "a number";
    }
    return "?";
}

bool HasType(const Json& v, Type t) {
    switch (t) {
        case Type::Text: return v.is_string();
        case Type::Flag: return v.is_boolean();
        case Type::Int32:
            // The parser stores non-negative integers as unsigned, and they are compared as such
            // because a value above the int64 range would turn negative in the signed read below.
            // 2147483647 passes and 2147483648 fails; 1.0 is stored as a float and fails both
            // integer tests.
            if (v.is_number_unsigned()) return v.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());
            if (v.is_number_integer()) {
                const auto i = v.get<std::int64_t>();
                return i >= std::numeric_limits<std::int32_t>::min() && i <= std::numeric_limits<std::int32_t>::max();
            }
            return false;
        case Type::Number: return v.is_number() && std::isfinite(v.get<double>());
    }
    return false;
}

// Walks the object and the table in step and stops at the first mismatch. For the outer body,
// {"data":"x","user":"y"} fails at i = 0 with "data" where "user" belongs. N is deduced from the
// table, so a longer table needs no change here.
template <std::size_t N>
std::string CheckMembers(const Json& j, const Member (&members)[N], const char* what) {
    if (!j.is_object()) return std::string(what) + " is not a JSON object";
    std::size_t i = 0;
    for (const auto& [key, value] : j.items()) {
        // Must come before members[i] is read, since a surplus member would index past the table.
        if (i >= N) return std::string(what) + " has the unexpected member \"" + key + "\"";
        if (key != members[i].name) {
            return std::string(what) + " has \"" + key + "\" where \"" + members[i].name + "\" belongs";
        }
        if (!HasType(value, members[i].type)) return std::string(what) + ": \"" + key + "\" must be " + TypeText(members[i].type);
        ++i;
    }
    // The object ended early with its members so far correct, so entry i is the first one missing.
    if (i < N) return std::string(what) + " lacks \"" + members[i].name + "\"";
    return {};
}

bool IsToken(const std::string& s) {
    if (s.size() != 16) return false;
    for (char c : s) {
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
    }
    return true;
}

}  // namespace

// These paths have to agree with the ones DevServer::Routes registers for the same three
// endpoints.
const char* BackendValidator::Path(BackendEndpoint endpoint) {
    switch (endpoint) {
        case BackendEndpoint::HallOfFame: return "/hallOfFame";
        case BackendEndpoint::AdReward: return "/";
        case BackendEndpoint::AdsRevenue: return "/pre_ads";
    }
    return "?";
}

std::string BackendValidator::CheckOuter(std::string_view text, std::string& user, std::string& data) {
    // With the last argument false, a syntax error yields a discarded value instead of an
    // exception.
    const Json j = Json::parse(text, nullptr, false);
    if (j.is_discarded()) return "the body is not JSON";
    if (std::string e = CheckMembers(j, kOuter, "the body"); !e.empty()) return e;
    user = j["user"].get<std::string>();
    data = j["data"].get<std::string>();
    // By now user and data have been assigned, so this refusal leaves them filled, unlike the two
    // above.
    if (data.empty()) return "\"data\" is empty (the request was not encrypted)";
    return {};
}

std::string BackendValidator::CheckInner(BackendEndpoint endpoint, std::string_view inner, const std::string& user, Json& record) {
    // The caller's record is overwritten even when the check fails, and holds a discarded value
    // after a syntax error.
    record = Json::parse(inner, nullptr, false);
    if (record.is_discarded()) return "the decrypted record is not JSON";
    switch (endpoint) {
        case BackendEndpoint::HallOfFame: {
            if (std::string e = CheckMembers(record, kUpdateCounter, "the record"); !e.empty()) return e;
            // The counter is kept under the user or, failing that, under the referral code, so one
            // of them has to be non-empty.
            if (user.empty() && record["ref_code"].get<std::string>().empty()) return "neither a user nor a referral code";
            if (record["action"].get<std::string>().empty()) return "\"action\" is empty";
            // The type check lets zero and negative integers through; this stops them before the
            // value is used as the counter's increment.
            if (record["multiplier"].get<std::int64_t>() < 1) return "\"multiplier\" must be at least 1";
            return {};
        }
        case BackendEndpoint::AdReward: {
            if (std::string e = CheckMembers(record, kAdsInfo, "the record"); !e.empty()) return e;
            // Ties the encrypted record to the readable user of the outer body. Two empty strings
            // count as equal here.
            if (record["user_id"].get<std::string>() != user) return "\"user_id\" differs from the body's \"user\"";
            if (!IsToken(record["customData"].get<std::string>())) return "\"customData\" is not a one-time token of 16 upper-case hexadecimal digits";
            if (record["action"].get<std::string>().empty()) return "\"action\" is empty";
            if (record["adUnitIdentifier"].get<std::string>().empty()) return "\"adUnitIdentifier\" is empty";
            if (record["multiplier"].get<std::int64_t>() < 1) return "\"multiplier\" must be at least 1";
            return {};
        }
        case BackendEndpoint::AdsRevenue: {
            if (std::string e = CheckMembers(record, kAdsRevenue, "the record"); !e.empty()) return e;
            if (record["user_id"].get<std::string>() != user) return "\"user_id\" differs from the body's \"user\"";
            // user_id equals user at this point, so testing user covers both.
            if (user.empty() && record["ref_code"].get<std::string>().empty()) return "neither a user nor a referral code";
            if (record["currency"].get<std::string>() != "USD") return "\"currency\" must be \"USD\"";
            if (record["reward"].get<double>() < 0) return "\"reward\" is negative";
            return {};
        }
    }
    return "unknown endpoint";
}

}  // namespace Devserver
