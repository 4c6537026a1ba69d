#include "crashtest/SoakCheck.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

#include <nlohmann/json.hpp>

namespace CrashTest {

namespace {
// Counts that must not grow once the game has warmed up, with the slack the moment of sampling
// allows: a level's own routines, delayed calls and tweens, and the HTTP connections of requests
// under way. A leak grows with the levels and soon leaves any slack behind.
struct Flat {
    const char* name;
    long long slack;
};
// (A 2,000-level soak saw routines between 1 and 12, tweens 1 to 3, descriptors 14 to 20 with
// no trend; a leak of one per level adds 100 per memory line.)
const Flat FLAT[] = {{"threads", 0},         {"objects_alive", 0},   {"components_alive", 0}, {"open_files", 8},
                     {"routines_alive", 16}, {"invokes_pending", 8}, {"tweens_active", 8}};
}  // namespace

SoakVerdict SoakCheck::Judge(const std::filesystem::path& journal, long long levels, long long maxGrowthKb) {
    SoakVerdict v;
    std::ifstream in(journal);
    if (!in) {
        v.problems.push_back("cannot read " + journal.string());
        return v;
    }
    std::vector<nlohmann::json> memory;
    nlohmann::json summary;
    long long httpLines = 0, httpFailures = 0;
    std::string line;
    while (std::getline(in, line)) {
        const auto j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_discarded() || !j.contains("event")) continue;
        if (j["event"] == "memory") memory.push_back(j);
        else if (j["event"] == "summary") summary = j;
        else if (j["event"] == "http") {
            ++httpLines;
            if (!j.contains("status") || !j["status"].is_number() || j["status"].get<int>() / 100 != 2) ++httpFailures;
        }
    }
    std::printf("%-7s %-10s %-8s %-6s %-8s %-11s %-9s %-8s %-7s %s\n", "levels", "rss_kb", "threads", "fds", "objects", "components", "routines",
                "invokes", "tweens", "http_in_flight");
    for (const auto& m : memory) {
        auto n = [&](const char* k) { return m.contains(k) && m[k].is_number() ? m[k].get<long long>() : -1; };
        std::printf("%-7lld %-10lld %-8lld %-6lld %-8lld %-11lld %-9lld %-8lld %-7lld %lld\n", n("levels_played"), n("resident_kb"), n("threads"),
                    n("open_files"), n("objects_alive"), n("components_alive"), n("routines_alive"), n("invokes_pending"), n("tweens_active"),
                    n("http_in_flight"));
    }
    std::printf("http requests %lld, of which failed or faulted %lld\n", httpLines, httpFailures);

    const nlohmann::json* base = nullptr;
    for (const auto& m : memory) {
        if (m.value("levels_played", 0LL) >= 100) {
            base = &m;
            break;
        }
    }
    if (summary.is_null()) v.problems.push_back("no summary line: the run did not end normally");
    else if (summary.value("levels_played", 0LL) < levels) {
        v.problems.push_back("the summary counts " + std::to_string(summary.value("levels_played", 0LL)) + " levels, not " + std::to_string(levels));
    }
    if (!base) {
        v.problems.push_back("no memory line at or after level 100");
    } else {
        for (const auto& m : memory) {
            if (m.value("levels_played", 0LL) <= base->value("levels_played", 0LL)) continue;
            const long long growth = m.value("resident_kb", 0LL) - base->value("resident_kb", 0LL);
            if (growth > maxGrowthKb) {
                v.problems.push_back("resident memory grew by " + std::to_string(growth) + " kB between level " + std::to_string(base->value("levels_played", 0LL)) +
                                     " and level " + std::to_string(m.value("levels_played", 0LL)));
            }
        }
        // The highest count of the first half after level 100 against the highest of the second.
        const long long from = base->value("levels_played", 0LL);
        const long long middle = from + (memory.back().value("levels_played", 0LL) - from) / 2;
        for (const Flat& f : FLAT) {
            long long early = -1, late = -1, lateAt = 0;
            for (const auto& m : memory) {
                const long long at = m.value("levels_played", 0LL), n = m.value(f.name, 0LL);
                if (at < from) continue;
                if (at <= middle) early = std::max(early, n);
                else if (n > late) late = n, lateAt = at;
            }
            if (early >= 0 && late > early + f.slack) {
                v.problems.push_back(std::string(f.name) + " grew from at most " + std::to_string(early) + " up to level " + std::to_string(middle) + " to " +
                                     std::to_string(late) + " at level " + std::to_string(lateAt));
            }
        }
    }
    if (!summary.is_null()) {
        std::printf("summary: %s\n", summary.dump().c_str());
    }
    v.ok = v.problems.empty();
    for (const auto& p : v.problems) std::printf("FAIL: %s\n", p.c_str());
    std::printf("%s\n", v.ok ? "soak: PASS" : "soak: FAIL");
    return v;
}

}  // namespace CrashTest
