// Faults on demand, for tests and demos: "slow=MS" (answer after MS milliseconds), "500",
// "429" (with Retry-After), "badjson" (a 200 whose body is not JSON), "empty" (a 200 with an
// empty body), "drop" (the connection closes in the middle of the answer), "badsig" (the
// backend does its work but signs "data" with the wrong key, as a tampered answer would look).
// "random=SEED" draws for each request, from a generator seeded with SEED: no fault (half of the
// requests), slow (100 to 3000 ms), 500, 429 or drop. A fault may be limited to one path:
// "500@/hallOfFame".
// The record views (/records...) are never faulted, so a test can always look.
#pragma once

#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace Devserver {

struct Fault {
    enum class Kind { Slow, Status500, Status429, BadJson, Empty, Drop, BadSignature, Random };
    Kind kind = Kind::Slow;
    int milliseconds = 0;  // Slow only
    unsigned long long seed = 0;  // Random only
    std::string path;      // empty for every path

    static std::optional<Fault> Parse(std::string_view text, std::string& error);
    std::string Text() const;
};

class FaultPlan {
public:
    void Set(std::vector<Fault> faults);
    // The faults that apply to `path`, in the order given; a random fault comes as what it drew
    // for this request (or not at all when it drew none).
    std::vector<Fault> For(const std::string& path) const;

private:
    mutable std::mutex mutex_;
    std::vector<Fault> faults_;
    mutable std::mt19937_64 random_;
};

}  // namespace Devserver
