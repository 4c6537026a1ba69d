/*
 * Reads a child's line-by-line history in file order and decides whether values read back after a
 * restart fit it. Load keeps the state and saved lines, and Check uses the position of the last
 * saved line as the boundary between acceptable and outdated states. The key lists let one history
 * judge both the save and the preferences, each on its own members.
 */
#include "crashtest/StateHistory.h"

#include <fstream>

namespace CrashTest {

namespace {
// A key missing on either side counts as a difference, and testing for it first keeps the const
// lookup off absent members.
bool SameOn(const nlohmann::ordered_json& a, const nlohmann::ordered_json& b, const std::vector<std::string>& keys) {
    for (const auto& k : keys) {
        if (!a.contains(k) || !b.contains(k) || a[k] != b[k]) return false;
    }
    return true;
}

// Cuts a value down to the judged keys for messages; a missing key shows as null.
nlohmann::ordered_json Project(const nlohmann::ordered_json& v, const std::vector<std::string>& keys) {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    for (const auto& k : keys) out[k] = v.contains(k) ? v[k] : nullptr;
    return out;
}
}  // namespace

// A file that cannot be opened gives an empty history, against which only a missing read-back
// passes.
StateHistory StateHistory::Load(const std::filesystem::path& statesFile) {
    StateHistory history;
    std::ifstream in(statesFile);
    std::string line;
    while (std::getline(in, line)) {
        const auto j = nlohmann::ordered_json::parse(line, nullptr, false);
        if (j.is_discarded() || !j.is_object() || !j.contains("event")) continue;
        if (j["event"] != "state" && j["event"] != "saved") continue;
        history.entries_.push_back({j["event"] == "saved", j});
    }
    return history;
}

int StateHistory::SavedCount() const {
    int n = 0;
    for (const auto& e : entries_) n += e.saved ? 1 : 0;
    return n;
}

const std::vector<std::string>& StateHistory::SaveKeys() {
    static const std::vector<std::string> keys = {"level", "coins"};
    return keys;
}

const std::vector<std::string>& StateHistory::PrefsKeys() {
    static const std::vector<std::string> keys = {"volume", "vibration"};
    return keys;
}

// Example: with state 1, saved 1, state 2, saved 2, state 3 the last save is at index 3, so levels
// 2 and 3 pass and level 1 is reported as outdated.
std::string StateHistory::Check(const nlohmann::ordered_json& readBack, const std::vector<std::string>& keys) const {
    int lastSaved = -1;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].saved) lastSaved = static_cast<int>(i);
    }
    if (readBack.is_null()) {
        if (lastSaved < 0) return {};
        return "the file is gone although the game saved " + Project(entries_[static_cast<std::size_t>(lastSaved)].values, keys).dump();
    }
    // Without a completed save the search covers the whole history. It runs before the search of
    // older entries because values can recur, and a match at or after the last save must win.
    for (std::size_t i = static_cast<std::size_t>(std::max(lastSaved, 0)); i < entries_.size(); ++i) {
        if (SameOn(entries_[i].values, readBack, keys)) return {};
    }
    for (std::size_t i = 0; i < static_cast<std::size_t>(std::max(lastSaved, 0)); ++i) {
        if (SameOn(entries_[i].values, readBack, keys)) {
            return "read back " + Project(readBack, keys).dump() + ", a state from before the last completed save " +
                   Project(entries_[static_cast<std::size_t>(lastSaved)].values, keys).dump();
        }
    }
    // A brand-new player whose first save never finished reads defaults; the first state line
    // holds them.
    return "read back " + Project(readBack, keys).dump() + ", a state the game never reached";
}

}  // namespace CrashTest
