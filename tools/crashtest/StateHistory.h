// The states a crash child went through, read from its states file (see Autopilot.h), and the
// judgement of what a restart reads back: the save must hold the level and coins of a state the
// game reached no earlier than its last completed save, and the preferences likewise their
// volume and vibration. A file that is missing is right only while nothing was ever saved.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace CrashTest {

class StateHistory {
public:
    struct Entry {
        bool saved = false;  // a "saved" line: the save completed with these values
        nlohmann::ordered_json values;
    };

    // Lines that do not parse (at most the last one, cut by the kill) are skipped.
    static StateHistory Load(const std::filesystem::path& statesFile);
    void Add(Entry entry) { entries_.push_back(std::move(entry)); }
    const std::vector<Entry>& Entries() const { return entries_; }
    int SavedCount() const;

    static const std::vector<std::string>& SaveKeys();   // level, coins
    static const std::vector<std::string>& PrefsKeys();  // volume, vibration

    // "" when `readBack` (its `keys` members; null when the file is missing) is acceptable, else
    // why not.
    std::string Check(const nlohmann::ordered_json& readBack, const std::vector<std::string>& keys) const;

private:
    std::vector<Entry> entries_;
};

}  // namespace CrashTest
