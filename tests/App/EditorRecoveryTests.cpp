// Work is never lost: a quit signal keeps unsaved changes in the recovery file beside the
// levels file and the next start offers them back; autosave keeps it fresh; closing with
// unsaved changes asks; a recovery file that is damaged or older than the levels file is named
// and set aside, never offered and never deleted; and every step is in the journal.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <csignal>
#include <nlohmann/json.hpp>
#include <thread>

#include "App/EditorTestFixture.h"
#include "Platform/Engine/Journal.h"

namespace App::Editor {
namespace {

using namespace Testing;

// Runs the editor's recovery, close and journal behaviour against a real levels file in a scratch
// directory. SetUp points the journal at this fixture, so whatever the editor records during a
// test collects in memory, and Count filters it by event name and one optional member. The list is
// not cleared when a test reopens the editor, so counts cover the whole test. A restart is
// imitated by calling Open again, which destroys the old editor and starts another on the same
// file; what passes between the two is what lies on disk.
class EditorRecoveryTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        Platform::Engine::Journal::SetSink([this](const nlohmann::ordered_json& line) { events.push_back(line); });
    }
    void TearDown() override {
        // The sink holds a pointer to this fixture, so it is taken out before the fixture goes.
        // The base TearDown then destroys the editor, and nothing it might record at that point is
        // collected.
        Platform::Engine::Journal::SetSink({});
        EditorTest::TearDown();
    }
    fs::path RecoveryPath() const { return RecoveryFile::PathFor(file); }
    // With no member given, every line of that event counts. Otherwise the member must exist and
    // equal the string, so a boolean or number never matches. The member is tested with contains
    // first because reading a missing key from a const JSON object is not allowed; "event" is read
    // directly, so each journal line must have it.
    int Count(const std::string& event, const std::string& member = "", const std::string& value = "") const {
        int n = 0;
        for (const auto& e : events) {
            if (e["event"] != event) continue;
            if (!member.empty() && (!e.contains(member) || e[member] != value)) continue;
            ++n;
        }
        return n;
    }
    // The directory is listed in no particular order, so callers compare the number of names or
    // look through the contents instead of relying on position.
    std::vector<std::string> AsideFiles() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir.Path())) {
            if (e.path().filename().string().find(".recovery.corrupt-") != std::string::npos) names.push_back(e.path().filename().string());
        }
        return names;
    }
    std::vector<nlohmann::ordered_json> events;
};

TEST_F(EditorRecoveryTest, ASignalKeepsUnsavedWorkThatTheNextStartRestores) {
    WriteLevels({OneSwimmerLevel(), OneSwimmerLevel({1.0f, 0.0f, 1.0f})});
    const std::string saved = ReadAll(file);
    Open(1);
    Drag({1.0f, 0.0f, 1.0f}, {3.0f, 0.0f, 2.0f});
    const Level edited = editor->SceneLevel();
    // The call returns the text meant for the designer, or an empty string when there was nothing
    // to keep.
    const std::string said = editor->OnQuitSignal(SIGTERM);
    EXPECT_NE(said.find("SIGTERM: the unsaved changes were written to " + RecoveryPath().string()), std::string::npos) << said;
    EXPECT_NE(said.find("offers to restore them"), std::string::npos) << said;
    EXPECT_EQ(ReadAll(file), saved) << "the levels file is not touched";
    ASSERT_TRUE(fs::exists(RecoveryPath()));

    // The next start asks first, and nothing is written until it is answered.
    Open();
    // This start asked for level 0, so the index of 1 after restoring can only come from the
    // recovered work.
    ASSERT_EQ(editor->ActivePrompt(), EditorScene::Prompt::Restore);
    EXPECT_NE(editor->Status().find("Unsaved work from"), std::string::npos) << editor->Status();
    Key(Key::Digit2);
    EXPECT_NE(editor->Status().find("Answer first"), std::string::npos) << "keys wait for the answer";
    EXPECT_EQ(editor->CurrentTool(), Tool::Select);
    ClickButton("PromptRestore");
    EXPECT_EQ(editor->ActivePrompt(), EditorScene::Prompt::None);
    EXPECT_EQ(editor->CurrentIndex(), 1) << "back at the level being edited";
    EXPECT_EQ(editor->SceneLevel(), edited);
    EXPECT_TRUE(editor->Dirty());
    // Undo goes back to the file as saved; saving removes the recovery file.
    Key(Key::Z, true);
    EXPECT_FALSE(editor->Dirty());
    Key(Key::Y, true);
    // A first save may only warn and wait for a second press, so Ctrl+S is sent twice and the
    // status is read after the second.
    Key(Key::S, true);
    Key(Key::S, true);
    ASSERT_EQ(editor->Status().rfind("Saved", 0), 0u) << editor->Status();
    EXPECT_FALSE(fs::exists(RecoveryPath()));
    EXPECT_EQ(LevelsFile::Load(file).database->LevelsList()[1], edited);
    EXPECT_EQ(Count("editor_recovery", "action", "written"), 1);
    EXPECT_EQ(Count("editor_recovery", "action", "restored"), 1);
    EXPECT_EQ(Count("editor_quit_signal"), 1);

    // Nothing unsaved: a signal leaves nothing behind.
    EXPECT_EQ(editor->OnQuitSignal(SIGINT), "");
    EXPECT_FALSE(fs::exists(RecoveryPath()));
}

TEST_F(EditorRecoveryTest, DiscardedRecoveryIsGoneAndTheFileIsAsSaved) {
    WriteLevels({OneSwimmerLevel()});
    Open();
    Drag({0.0f, 0.0f, -2.0f}, {2.0f, 0.0f, -2.0f});
    // Writes the file directly, without a signal. It has to outlive the editor that Open destroys
    // next.
    ASSERT_TRUE(editor->WriteRecovery());
    Open();
    ASSERT_EQ(editor->ActivePrompt(), EditorScene::Prompt::Restore);
    Key(Key::D);
    EXPECT_FALSE(fs::exists(RecoveryPath()));
    EXPECT_EQ(editor->SceneLevel(), OneSwimmerLevel());
    EXPECT_EQ(Count("editor_recovery", "action", "discarded"), 1);
}

TEST_F(EditorRecoveryTest, ADamagedOrOutdatedRecoveryFileIsNamedAndSetAsideNotOffered) {
    WriteLevels({OneSwimmerLevel()});
    struct Case {
        const char* name;
        std::function<void()> make;
        const char* expected;
    };
    // Each make leaves a recovery file in place before the editor opens. The second one is
    // well-formed JSON with an empty level list, so parsing alone is not enough to have it
    // offered.
    const Case cases[] = {
        {"not JSON", [&] { WriteAll(RecoveryPath(), "{\"levels\": [tru"); }, "is damaged"},
        {"levels the game refuses",
         [&] { WriteAll(RecoveryPath(), R"({"recoveryOf":"levels.json","writtenAt":4102444800,"level":0,"levels":{"levelsList":[]}})"); },
         "holds levels the game would refuse"},
        {"older than the levels file",
         [&] {
             Open();
             Drag({0.0f, 0.0f, -2.0f}, {2.0f, 0.0f, -2.0f});
             ASSERT_TRUE(editor->WriteRecovery());
             editor.reset();
             // The levels file saved since, by another editor.
             WriteLevels({OneSwimmerLevel({1.0f, 0.0f, 0.0f})});
             // Both times are set 120 seconds ahead, so the levels file is clearly the newer one
             // even if the two were written within the same second.
             const utimbuf later{std::time(nullptr) + 120, std::time(nullptr) + 120};
             ::utime(file.c_str(), &later);
         },
         "is older than"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.make();
        // Taken before Open, since opening is what moves the recovery file away.
        const std::string levelsBefore = ReadAll(file);
        const std::string recoveryBefore = ReadAll(RecoveryPath());
        // Files set aside by earlier cases stay in the directory: the count goes from 0 to 1, then
        // 1 to 2, then 2 to 3.
        const auto asideBefore = AsideFiles().size();
        Open();
        EXPECT_EQ(editor->ActivePrompt(), EditorScene::Prompt::None);
        EXPECT_NE(editor->Status().find(c.expected), std::string::npos) << editor->Status();
        EXPECT_NE(editor->Status().find("It was kept as"), std::string::npos) << editor->Status();
        EXPECT_FALSE(fs::exists(RecoveryPath()));
        ASSERT_EQ(AsideFiles().size(), asideBefore + 1);
        bool kept = false;
        // Finds the kept file by its bytes, whatever name it was given.
        for (const auto& name : AsideFiles()) kept = kept || ReadAll(dir.Path() / name) == recoveryBefore;
        EXPECT_TRUE(kept) << "the designer's file is kept whole";
        EXPECT_EQ(ReadAll(file), levelsBefore);
        editor.reset();
    }
}

TEST_F(EditorRecoveryTest, AutosaveKeepsTheRecoveryFileWhileThereAreUnsavedChanges) {
    WriteLevels({OneSwimmerLevel()});
    EditorOptions options;
    options.runChecker = false;
    options.autosaveSeconds = 0.05;
    OpenWith(options);
    // Runs frames and lets real time pass too: up to 200 rounds with 5 ms sleeps, so at least a
    // second before giving up. The condition is tested once more at the end, so success in the
    // last round still counts.
    auto waitFor = [&](const std::function<bool()>& done) {
        for (int i = 0; i < 200 && !done(); ++i) {
            Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return done();
    };
    // Five frames of 1/60 s make about 0.083 s of frame time, more than the 0.05 s interval, yet
    // an unedited level must produce no file.
    Step(5);
    EXPECT_FALSE(fs::exists(RecoveryPath())) << "nothing to keep yet";
    Drag({0.0f, 0.0f, -2.0f}, {2.0f, 0.0f, -2.0f});
    ASSERT_TRUE(waitFor([&] { return fs::exists(RecoveryPath()); })) << "no autosave";
    // Read through a separate object built from the levels path, so the check rests on what is on
    // disk and not on the editor's memory.
    RecoveryFile recovery(file);
    const auto found = recovery.Read();
    ASSERT_EQ(found.state, RecoveryFile::Found::State::Usable) << found.message;
    EXPECT_EQ(found.database->LevelsList()[0], editor->SceneLevel());
    // Undone back to the file as saved: the recovery file goes.
    Key(Key::Z, true);
    EXPECT_TRUE(waitFor([&] { return !fs::exists(RecoveryPath()); }));
}

TEST_F(EditorRecoveryTest, ClosingWithUnsavedChangesAsksSaveDiscardOrCancel) {
    WriteLevels({OneSwimmerLevel()});
    const std::string saved = ReadAll(file);
    Open();
    EXPECT_TRUE(editor->RequestClose()) << "nothing unsaved: it closes at once";
    Drag({0.0f, 0.0f, -2.0f}, {2.0f, 0.0f, -2.0f});

    EXPECT_FALSE(editor->RequestClose());
    EXPECT_EQ(editor->ActivePrompt(), EditorScene::Prompt::Close);
    EXPECT_TRUE(Platform::UI::UIQuery::FindVisible(editor->World(), "PromptSave"));
    Key(Key::Escape);
    EXPECT_EQ(editor->ActivePrompt(), EditorScene::Prompt::None);
    EXPECT_FALSE(editor->CloseApproved());

    // Discard: closes with the file as it was.
    ASSERT_TRUE(editor->WriteRecovery());
    EXPECT_FALSE(editor->RequestClose());
    ClickButton("PromptDiscard");
    EXPECT_TRUE(editor->CloseApproved());
    EXPECT_EQ(ReadAll(file), saved);
    EXPECT_FALSE(fs::exists(RecoveryPath())) << "discarded work is not offered again";

    // Save: written, then closed; a save that is refused keeps the editor open.
    Open();
    Drag({0.0f, 0.0f, -2.0f}, {2.0f, 0.0f, -2.0f});
    // Makes the save fail while the close prompt is waiting for it. The failed save must withhold
    // approval, and closing has to be requested again once the file is writable.
    fs::permissions(file, fs::perms(0444));
    EXPECT_FALSE(editor->RequestClose());
    Key(Key::S);
    EXPECT_FALSE(editor->CloseApproved());
    EXPECT_NE(editor->Status().find("The editor stays open"), std::string::npos) << editor->Status();
    fs::permissions(file, fs::perms(0644));
    EXPECT_FALSE(editor->RequestClose());
    Key(Key::S);
    EXPECT_TRUE(editor->CloseApproved()) << editor->Status();
    EXPECT_NE(ReadAll(file), saved);
    EXPECT_GE(Count("editor_close", "stage", "asked"), 3);
    // Nothing was saved earlier in this test, so the refused attempt counts here along with the
    // successful one.
    EXPECT_GE(Count("editor_save"), 2);
}

TEST_F(EditorRecoveryTest, TheJournalRecordsEditsSavesPlayTestsAndVerdicts) {
    WriteLevels({OneSwimmerLevel()});
    Open();
    Key(Key::Digit3);
    Click({1.0f, 0.0f, 1.0f});
    Key(Key::P);
    // The test takes the window's part here: it collects the request, then reports the result,
    // whose text must reach the journal unchanged as the outcome.
    ASSERT_TRUE(editor->TakePlayTestRequest());
    editor->PlayTestEnded("won with 3 stars");
    Key(Key::S, true);
    Key(Key::S, true);
    EXPECT_EQ(Count("editor_opened"), 1);
    EXPECT_EQ(Count("editor_edit", "what", "Placed a Coin."), 1);
    EXPECT_EQ(Count("editor_play_test", "stage", "started"), 1);
    EXPECT_EQ(Count("editor_play_test", "outcome", "won with 3 stars"), 1);
    ASSERT_GE(Count("editor_save"), 1);
    for (const auto& e : events) {
        // "saved" is looked up only on editor_save lines, which must all carry it; refused saves
        // are passed over.
        if (e["event"] == "editor_save" && e["saved"] == true) {
            EXPECT_EQ(e["file"], file.string());
        }
    }
}

}  // namespace
}  // namespace App::Editor
