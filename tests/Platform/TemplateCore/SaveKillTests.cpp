// A writer killed at random moments must always leave a save file that parses and holds one
// complete state that it wrote.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <random>
#include <thread>

#include "Platform/Application/ChildProcess.h"
#include "Platform/Engine/Log.h"
#include "Platform/Prefs/AtomicFile.h"
#include "Platform/Prefs/StoreTestDir.h"
#include "Platform/TemplateCore/SaveController.h"
#include "Platform/TemplateCore/SaveInt.h"
#include "Platform/TemplateCore/SaveString.h"

using Platform::Application::ChildProcess;
using Platform::Prefs::AtomicFile;
using Platform::TemplateCore::SaveController;
using Platform::TemplateCore::SaveInt;
using Platform::TemplateCore::SaveString;
using StoreTest::TempDir;

namespace {

constexpr int KILLS = 60;
constexpr int MAX_RUN_MS = 25;  // how long a writer may live before its kill, milliseconds
constexpr int PROGRESS_EVERY = 5;  // every so many kills, wait for a new state first (slow machines)
const char* const INT_NAMES[] = {"Level Number", "currency:0", "a", "b", "c", "d", "e", "f"};
// The writer is this test program again, started on the disabled test below with the save
// directory in this variable: a real process of its own, as the game would be.
constexpr const char* WRITER_DIR_VARIABLE = "COVERUN_SAVE_KILL_WRITER_DIR";
constexpr const char* WRITER_READY = "writer-ready";

// Child: carries on from what the previous writer left and saves complete states forever.
[[noreturn]] void WriteStatesUntilKilled(const std::filesystem::path& dir) {
    ::alarm(30);  // never outlives a parent that died
    Platform::Engine::Log::SetStderr(false);
    SaveController::ResetForTests(dir);
    SaveController::Init(false, false, -1);
    int counter = SaveController::GetSaveObject<SaveInt>("Level Number").Value;
    std::printf("%s\n", WRITER_READY);
    std::fflush(stdout);
    for (;;) {
        ++counter;
        for (const char* name : INT_NAMES) SaveController::GetSaveObject<SaveInt>(name).Value = counter;
        SaveController::GetSaveObject<SaveString>("stamp").Value = "state " + std::to_string(counter);
        SaveController::MarkAsSaveIsRequired();
        if (!SaveController::Save()) ::_exit(3);
    }
}

ChildProcess StartWriter(const std::filesystem::path& dir) {
    ChildProcess::Options o;
    o.argv = {"/proc/self/exe", "--gtest_filter=SaveControllerKill.DISABLED_WriterUntilKilled", "--gtest_also_run_disabled_tests"};
    o.environment = {{WRITER_DIR_VARIABLE, dir.string()}};
    o.out.stream = ChildProcess::Stream::Capture;
    o.timeLimitSeconds = 60;
    return ChildProcess(std::move(o));
}

// The counter of the state in the file, after checking that every field is of that one state.
int CheckedState(const std::string& text) {
    const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded()) {
        ADD_FAILURE() << "the save does not parse: " << text;
        return -1;
    }
    const nlohmann::json& objects = doc["objects"];
    const int counter = objects["Level Number"]["value"].get<int>();
    for (const char* name : INT_NAMES) EXPECT_EQ(objects[name]["value"], counter) << name << " in " << text;
    EXPECT_EQ(objects["stamp"]["value"], "state " + std::to_string(counter)) << text;
    return counter;
}

TEST(SaveControllerKill, AKilledWriterAlwaysLeavesTheLastCompleteSave) {
    TempDir dir;
    const auto file = dir / "save.json";
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> runMicros(0, MAX_RUN_MS * 1000);

    int last = 0;
    int killedMidWrite = 0;
    for (int kill = 0; kill < KILLS; ++kill) {
        ChildProcess child = StartWriter(dir.Path());
        ASSERT_TRUE(child.Started()) << child.StartError();
        // The random moment counts from when the writer begins, not from its start-up.
        ASSERT_NE(child.ReadUntil(WRITER_READY, std::chrono::seconds(20)).find(WRITER_READY), std::string::npos) << "the writer never began";
        if (kill % PROGRESS_EVERY == PROGRESS_EVERY - 1) {
            // Reading while the writer runs must also only ever see complete states.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (std::chrono::steady_clock::now() < deadline &&
                   !(std::filesystem::exists(file) && CheckedState(StoreTest::ReadText(file)) > last)) {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(runMicros(random)));
        const ChildProcess::Result ended = child.Kill();
        ASSERT_EQ(ended.signal, SIGKILL) << "the writer stopped by itself: " << ended.Describe();

        std::vector<std::string> temps;
        for (const auto& name : dir.Names()) {
            if (AtomicFile::IsTempName(name, "save.json")) temps.push_back(name);
        }
        // The next writer clears the leftover of a killed one, so at most one is ever there.
        ASSERT_LE(temps.size(), 1u) << "after kill " << kill;
        killedMidWrite += temps.empty() ? 0 : 1;
        ASSERT_TRUE(dir.NamesContaining(".corrupt-").empty()) << "a writer found a bad save after kill " << kill;

        if (!std::filesystem::exists(file)) {
            ASSERT_EQ(last, 0) << "the save vanished after kill " << kill;
            continue;
        }
        const int state = CheckedState(StoreTest::ReadText(file));
        ASSERT_GE(state, last) << "an older state came back after kill " << kill;
        last = state;
    }
    EXPECT_GT(last, 0) << "no writer ever finished a save";

    AtomicFile::RemoveStaleTemps(file);
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"save.json"});
    std::cout << "[          ] " << KILLS << " kills, " << last << " states saved, " << killedMidWrite
              << " kills left a half-written temporary file\n";
}

// Run only as the writer of the test above.
TEST(SaveControllerKill, DISABLED_WriterUntilKilled) {
    const char* dir = std::getenv(WRITER_DIR_VARIABLE);
    if (!dir) GTEST_SKIP() << "the writer runs only when the kill test starts it";
    WriteStatesUntilKilled(dir);
}

}  // namespace
