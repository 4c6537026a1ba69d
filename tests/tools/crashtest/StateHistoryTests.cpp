// The kill test's judgement of a read-back against the states the child went through.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "crashtest/StateHistory.h"

namespace {

using CrashTest::StateHistory;
using Json = nlohmann::ordered_json;

Json Save(int level, int coins) { return {{"level", level}, {"coins", coins}}; }

StateHistory History() {
    StateHistory h;
    h.Add({false, Save(0, 0)});
    h.Add({false, Save(1, 0)});
    h.Add({false, Save(1, 7)});
    h.Add({true, Save(1, 7)});  // saved on focus loss
    h.Add({false, Save(2, 7)});
    h.Add({false, Save(2, 12)});
    return h;
}

TEST(StateHistory, AcceptsTheLastSavedStateOrALaterOneAndNothingElse) {
    const StateHistory h = History();
    const auto& keys = StateHistory::SaveKeys();
    struct Case {
        Json readBack;
        bool ok;
    } cases[] = {
        {Save(1, 7), true},     // the completed save
        {Save(2, 7), true},     // a later save whose "saved" line the kill took
        {Save(2, 12), true},
        {Save(1, 0), false},    // older than the completed save: a save was lost
        {Save(0, 0), false},
        {Save(2, 8), false},    // never reached: a torn or mixed file
        {Save(3, 12), false},
        {nullptr, false},       // the file vanished after a save
    };
    for (const auto& c : cases) EXPECT_EQ(h.Check(c.readBack, keys).empty(), c.ok) << c.readBack.dump() << ": " << h.Check(c.readBack, keys);
}

TEST(StateHistory, BeforeAnySaveDefaultsOrAMissingFileAreRight) {
    StateHistory h;
    h.Add({false, Save(0, 0)});
    h.Add({false, Save(1, 3)});
    EXPECT_EQ(h.Check(nullptr, StateHistory::SaveKeys()), "");
    EXPECT_EQ(h.Check(Save(0, 0), StateHistory::SaveKeys()), "");
    EXPECT_NE(h.Check(Save(5, 0), StateHistory::SaveKeys()), "");
}

TEST(StateHistory, ReadsTheChildsLinesAndSkipsALineCutByTheKill) {
    std::random_device rd;
    const auto file = std::filesystem::temp_directory_path() / ("coverun-states-" + std::to_string(rd()) + ".jsonl");
    std::ofstream(file) << R"({"event":"start","pid":12})" "\n"
                        << R"({"event":"state","level":0,"coins":0,"volume":1.0,"vibration":true})" "\n"
                        << R"({"event":"saved","level":0,"coins":0,"volume":0.0,"vibration":true})" "\n"
                        << R"({"event":"state","level":1,"co)";
    const StateHistory h = StateHistory::Load(file);
    std::filesystem::remove(file);
    ASSERT_EQ(h.Entries().size(), 2u);
    EXPECT_EQ(h.SavedCount(), 1);
    EXPECT_EQ(h.Check({{"volume", 0.0}, {"vibration", true}}, StateHistory::PrefsKeys()), "");
    EXPECT_NE(h.Check({{"volume", 1.0}, {"vibration", true}}, StateHistory::PrefsKeys()), "") << "older than the save";
}

}  // namespace
