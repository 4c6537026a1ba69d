// Faults on demand, for tests and demos: "slow=MS" (answer after MS milliseconds), "500",
// "429" (with Retry-After), "badjson" (a 200 whose body is not JSON), "empty" (a 200 with an
// empty body), "drop" (the connection closes in the middle of the answer), "badsig" (the
// backend does its work but signs "data" with the wrong key, as a tampered answer would look).
// A fault may be limited to one path: "500@/hallOfFame".
// The record views (/records...) are never faulted, so a test can always look.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Devserver {

struct Fault {
    enum class Kind { Slow, Status500, Status429, BadJson, Empty, Drop, BadSignature };
    Kind kind = Kind::Slow;
    int milliseconds = 0;  // Slow only
    std::string path;      // empty for every path

    static std::optional<Fault> Parse(std::string_view text, std::string& error);
    std::string Text() const;
};

class FaultPlan {
public:
    void Set(std::vector<Fault> faults);
    // The faults that apply to `path`, in the order given.
    std::vector<Fault> For(const std::string& path) const;

private:
    mutable std::mutex mutex_;
    std::vector<Fault> faults_;
};

}  // namespace Devserver
