// The level editor: a level made with the pointer (through the UI's own pointer routing) is
// saved as a record the game loads back with the same layout; saving is whole-file and refuses
// or asks when the file changed on disk, is read-only, or holds a level that the game would
// refuse or that cannot be won; the template table is repaired on opening.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>


#include "App/CommandLine.h"
#include "App/Editor/EditorScene.h"
#include "App/Editor/EditorWindow.h"
#include "App/Editor/LevelCheckRunner.h"
#include "App/Editor/LevelFileSession.h"
#include "App/EditorTestFixture.h"
#include "App/SimulationScene.h"
#include "Game/Scripts/CharacterBehaviour.h"
#include "Game/Scripts/CollectableBehavior.h"
#include "Game/Scripts/LevelsSystem/EditorSceneScripts/CharacterSavableItem.h"
#include "Game/Scripts/LevelsSystem/EditorSceneScripts/MovingObstacleSavableItem.h"
#include "Game/Scripts/LevelsSystem/LevelsFile.h"
#include "Game/Scripts/MovingObstacle/MovingObstacleBehaviour.h"
#include "Platform/Engine/Input.h"
#include "Platform/Engine/Log.h"
#include "Platform/Engine/Transform.h"
#include "Platform/Prefs/AtomicFile.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/UIQuery.h"

namespace App::Editor {
namespace {

using namespace Testing;

// --- Making a level with the pointer and loading it in the game -------------------------------

TEST_F(EditorTest, ALevelMadeWithThePointerLoadsInTheGameWithTheSameLayout) {
    WriteLevels({OneSwimmerLevel()});
    Open();
    Key(Key::N);  // a new, empty level after the first
    ASSERT_EQ(editor->CurrentIndex(), 1);
    EXPECT_TRUE(editor->SceneLevel().CharactersList().empty());

    // Tools picked from the palette with the pointer, objects placed on the sea.
    ClickButton("ToolStart");
    Click({1.0f, 0.0f, -7.0f});
    ClickButton("ToolSwimmer");
    Click({-2.0f, 0.0f, 1.0f});
    Click({2.0f, 0.0f, 3.0f});
    ClickButton("ToolCoin");
    Click({0.0f, 0.0f, -3.0f});
    ClickButton("ToolRock");
    Click({3.0f, 0.0f, -2.0f});
    Key(Key::R);      // the rock is selected: turn it
    Key(Key::Plus);   // and grow it
    ClickButton("ToolObstacle");
    Click({-3.0f, 0.0f, 5.0f});
    // Select mode: the swimmer placed first is dragged somewhere else and waits less.
    Key(Key::Digit0);
    Drag({-2.0f, 0.0f, 1.0f}, {-1.0f, 0.0f, 0.5f});
    Key(Key::W, false, true);  // -5%
    ClickButton("ShareDown");  // -5% more, through the inspector

    const Level made = editor->SceneLevel();
    ASSERT_EQ(made.CharactersList().size(), 2u);
    EXPECT_NEAR(made.StartPoint().x, 1.0f, 0.05f);
    EXPECT_NEAR(made.StartPoint().z, -7.0f, 0.05f);
    EXPECT_NEAR(made.CharactersList()[0].ItemSave().Position().x, -1.0f, 0.05f);
    EXPECT_NEAR(made.CharactersList()[0].ItemSave().Position().z, 0.5f, 0.05f);
    EXPECT_FLOAT_EQ(made.CharactersList()[0].WaitingPercentage(), 0.9f);
    ASSERT_EQ(made.ItemsList().size(), 2u);
    EXPECT_EQ(made.ItemsList()[0].Type(), Item::Coin);
    EXPECT_EQ(made.ItemsList()[1].Type(), Item::Rock);
    EXPECT_FLOAT_EQ(made.ItemsList()[1].Rotation().y, 15.0f);
    EXPECT_NEAR(made.ItemsList()[1].Scale().x, 1.1f, 1e-4f);
    ASSERT_EQ(made.MovingObstaclesList().size(), 1u);
    EXPECT_GT(Vector3::Distance(made.MovingObstaclesList()[0].linearMovementStartPosition,
                                made.MovingObstaclesList()[0].linearMovementFinishPosition),
              1.0f);

    Key(Key::S, true);
    ASSERT_TRUE(editor->Status().rfind("Saved 2 levels", 0) == 0) << editor->Status();
    EXPECT_FALSE(editor->Dirty());

    // The file holds exactly what the game loads: the same records in the same order.
    const auto loaded = LevelsFile::Load(file);
    ASSERT_TRUE(loaded.Ok()) << loaded.error;
    ASSERT_EQ(loaded.database->LevelsAmount(), 2);
    EXPECT_EQ(loaded.database->LevelsList()[0], OneSwimmerLevel());
    EXPECT_EQ(loaded.database->LevelsList()[1], made);

    // And the game lays it out where the editor showed it.
    SimulationOptions options;
    options.levels = loaded.database->LevelsList();
    options.levelIndex = 1;
    SimulationScene game(options);
    std::vector<Vector3> swimmers;
    for (auto* c : game.Active<Kestrel::CoveRun::CharacterBehaviour>()) swimmers.push_back(c->transform().Position());
    ASSERT_EQ(swimmers.size(), 2u);
    for (const auto& c : made.CharactersList()) {
        bool found = false;
        for (const Vector3& p : swimmers) found = found || Vector3::Distance(p, c.ItemSave().Position()) < 1e-3f;
        EXPECT_TRUE(found) << "a swimmer is missing at " << c.ItemSave().Position().x << ", " << c.ItemSave().Position().z;
    }
    EXPECT_EQ(game.Active<Kestrel::CoveRun::CollectableBehavior>().size(), 1u);
    EXPECT_EQ(game.Active<Kestrel::CoveRun::MovingObstacleBehaviour>().size(), 1u);
}

TEST_F(EditorTest, UndoAndRedoWalkThroughTheEditsAndTheLevelOrder) {
    WriteLevels({OneSwimmerLevel({0.0f, 0.0f, -2.0f}), OneSwimmerLevel({1.0f, 0.0f, 2.0f})});
    Open();
    Drag({0.0f, 0.0f, -2.0f}, {2.0f, 0.0f, -1.0f});
    EXPECT_NEAR(editor->SceneLevel().CharactersList()[0].ItemSave().Position().x, 2.0f, 0.05f);
    Key(Key::Z, true);
    EXPECT_NEAR(editor->SceneLevel().CharactersList()[0].ItemSave().Position().x, 0.0f, 1e-4f);
    Key(Key::Y, true);
    EXPECT_NEAR(editor->SceneLevel().CharactersList()[0].ItemSave().Position().x, 2.0f, 0.05f);

    // The first level moved after the second, then a level inserted after it: undone in turn.
    Key(Key::Down, true);
    EXPECT_EQ(editor->CurrentIndex(), 1);
    EXPECT_NEAR(editor->Levels()[0].CharactersList()[0].ItemSave().Position().x, 1.0f, 1e-4f);
    Key(Key::N);
    EXPECT_EQ(editor->Levels().size(), 3u);
    Key(Key::Z, true);
    EXPECT_EQ(editor->Levels().size(), 2u);
    Key(Key::Z, true);
    EXPECT_NEAR(editor->Levels()[0].CharactersList()[0].ItemSave().Position().x, 2.0f, 0.05f);

    // Deleting a level asks first.
    Key(Key::Delete, true);
    EXPECT_EQ(editor->Levels().size(), 2u);
    EXPECT_NE(editor->Status().find("again"), std::string::npos) << editor->Status();
    Key(Key::Delete, true);
    EXPECT_EQ(editor->Levels().size(), 1u);
}

TEST_F(EditorTest, ASwimmersWaitingShareIsPreviewedOnItsTimerBar) {
    WriteLevels({OneSwimmerLevel()});
    Open();
    Click({0.0f, 0.0f, -2.0f});  // select the swimmer
    for (int i = 0; i < 6; ++i) Key(Key::W, false, true);
    Step(2);
    auto swimmers = editor->World().FindObjectsOfType<Kestrel::CharacterSavableItem>();
    ASSERT_EQ(swimmers.size(), 1u);
    EXPECT_FLOAT_EQ(swimmers[0]->waitingPercentage, 0.7f);
    EXPECT_FLOAT_EQ(swimmers[0]->AppliedPercentage(), 0.7f);
    auto* fill = swimmers[0]->gameObject().GetTransform().Find("Timer")->Find("Bar")->Find("Fill");
    ASSERT_NE(fill, nullptr);
    EXPECT_FLOAT_EQ(fill->gameObject().GetComponent<Platform::UI::Image>()->FillAmount(), 0.7f);
    Key(Key::BracketRight);
    EXPECT_FLOAT_EQ(editor->SceneLevel().MaxWaitingDuration(), 5.5f);
}

TEST_F(EditorTest, AnObstaclesRouteIsDraggedByItsEndsAndItsMiddle) {
    WriteLevels({OneSwimmerLevel()});
    Open();
    Key(Key::Digit5);
    Click({-3.0f, 0.0f, 4.0f});
    MovingObstacleSave s = editor->SceneLevel().MovingObstaclesList().at(0);
    // End B away, then the whole route by its middle.
    Drag(s.linearMovementFinishPosition, {2.0f, 0.0f, 6.0f});
    s = editor->SceneLevel().MovingObstaclesList().at(0);
    EXPECT_NEAR(s.linearMovementFinishPosition.x, 2.0f, 0.05f);
    EXPECT_NEAR(s.linearMovementFinishPosition.z, 6.0f, 0.05f);
    const Vector3 mid = (s.linearMovementStartPosition + s.linearMovementFinishPosition) * 0.5f;
    Drag(mid, mid + Vector3{0.0f, 0.0f, -1.0f});
    const MovingObstacleSave moved = editor->SceneLevel().MovingObstaclesList().at(0);
    EXPECT_NEAR(moved.linearMovementStartPosition.z, s.linearMovementStartPosition.z - 1.0f, 0.05f);
    EXPECT_NEAR(moved.linearMovementFinishPosition.z, s.linearMovementFinishPosition.z - 1.0f, 0.05f);
    Key(Key::T);
    EXPECT_EQ(editor->SceneLevel().MovingObstaclesList().at(0).type, MovingObstacleType::Circle);
}

// --- Saving: whole files only, and never over someone else's changes unasked -------------------

TEST_F(EditorTest, AFailedWriteLeavesThePreviousFileWhole) {
    WriteLevels({OneSwimmerLevel()});
    const std::string before = ReadAll(file);
    Open();
    Drag({0.0f, 0.0f, -2.0f}, {1.0f, 0.0f, -2.0f});
    for (auto step : {Platform::Prefs::AtomicFile::Step::WriteData, Platform::Prefs::AtomicFile::Step::Fsync,
                      Platform::Prefs::AtomicFile::Step::Rename}) {
        Platform::Prefs::AtomicFile::FailNextWriteForTests(step, EIO);
        Key(Key::S, true);
        EXPECT_EQ(editor->Status().rfind("Not saved: ", 0), 0u) << editor->Status();
        EXPECT_EQ(ReadAll(file), before);
        EXPECT_TRUE(editor->Dirty());
    }
    int entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.Path())) ++entries;
    EXPECT_EQ(entries, 1) << "no temporary file is left behind";
    Key(Key::S, true);
    EXPECT_EQ(editor->Status().rfind("Saved", 0), 0u) << editor->Status();
    EXPECT_NE(ReadAll(file), before);
}

TEST_F(EditorTest, AFileChangedOnDiskIsOverwrittenOnlyByASecondSave) {
    WriteLevels({OneSwimmerLevel()});
    fs::permissions(file, fs::perms(0640));
    Open();
    Drag({0.0f, 0.0f, -2.0f}, {1.0f, 0.0f, -2.0f});
    WriteLevels({OneSwimmerLevel(), OneSwimmerLevel({2.0f, 0.0f, 2.0f})});  // someone else's save
    const std::string theirs = ReadAll(file);
    Key(Key::S, true);
    EXPECT_NE(editor->Status().find("changed on disk since the editor opened it"), std::string::npos) << editor->Status();
    EXPECT_EQ(ReadAll(file), theirs);
    Key(Key::S, true);
    EXPECT_EQ(editor->Status().rfind("Saved 1 levels", 0), 0u) << editor->Status();
    EXPECT_EQ(LevelsFile::Load(file).database->LevelsAmount(), 1);
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms(0640)) << "the file keeps its permissions";
    // Our own save is no conflict for the next one.
    Drag({1.0f, 0.0f, -2.0f}, {1.5f, 0.0f, -2.0f});
    Key(Key::S, true);
    EXPECT_EQ(editor->Status().rfind("Saved", 0), 0u) << editor->Status();
}

TEST_F(EditorTest, AReadOnlyFileIsNotWritten) {
    WriteLevels({OneSwimmerLevel()});
    const std::string before = ReadAll(file);
    Open();
    Drag({0.0f, 0.0f, -2.0f}, {1.0f, 0.0f, -2.0f});
    fs::permissions(file, fs::perms(0444));
    Key(Key::S, true);
    EXPECT_NE(editor->Status().find("is read-only"), std::string::npos) << editor->Status();
    EXPECT_EQ(ReadAll(file), before);
    fs::permissions(file, fs::perms(0644));
}

TEST_F(EditorTest, LevelsTheGameWouldRefuseOrCannotWinAreCalledOut) {
    WriteLevels({OneSwimmerLevel()});
    const std::string before = ReadAll(file);
    Open();
    // An obstacle whose end lies on its start: the loader refuses that file, so nothing is written.
    Key(Key::Digit5);
    Click({-3.0f, 0.0f, 4.0f});
    const MovingObstacleSave s = editor->SceneLevel().MovingObstaclesList().at(0);
    Drag(s.linearMovementFinishPosition, s.linearMovementStartPosition);
    EXPECT_NE(editor->Status().find("zero-length"), std::string::npos) << editor->Status();
    Key(Key::S, true);
    EXPECT_NE(editor->Status().find("obstacle 1 has a zero-length route"), std::string::npos) << editor->Status();
    EXPECT_EQ(ReadAll(file), before);
    Key(Key::Delete);  // the obstacle is still selected

    // No swimmer: a warning first, the second save writes it.
    Key(Key::Digit0);
    Click({0.0f, 0.0f, -2.0f});
    Key(Key::Delete);
    Key(Key::S, true);
    EXPECT_NE(editor->Status().find("has no swimmer"), std::string::npos) << editor->Status();
    EXPECT_EQ(ReadAll(file), before);
    Key(Key::S, true);
    EXPECT_EQ(editor->Status().rfind("Saved", 0), 0u) << editor->Status();
    EXPECT_TRUE(LevelsFile::Load(file).database->LevelsList()[0].CharactersList().empty());
}

TEST_F(EditorTest, ANewFileIsCreatedAtTheFirstSave) {
    file = dir.Path() / "fresh.json";
    Open();
    EXPECT_TRUE(editor->Dirty());
    Key(Key::Digit2);
    Click({0.0f, 0.0f, 0.0f});
    Key(Key::S, true);
    EXPECT_EQ(editor->Status().rfind("Saved 1 levels", 0), 0u) << editor->Status();
    const auto loaded = LevelsFile::Load(file);
    ASSERT_TRUE(loaded.Ok()) << loaded.error;
    EXPECT_EQ(loaded.database->Items(), GameTemplateTable());
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms(0644));
}

// --- Opening: the template table is repaired -----------------------------------------------------

TEST_F(EditorTest, ATemplateTableWithDuplicatesOrGapsIsRepairedOnOpening) {
    // Coin twice, no StartPoint, Character or MovingObstacle: the loader refuses the file,
    // the editor opens it and repairs the table.
    Level level = OneSwimmerLevel();
    std::string text = LevelsFile::Write(LevelsDatabase({level}, GameTemplateTable()));
    nlohmann::json doc = nlohmann::json::parse(text);
    doc["items"] = nlohmann::json::array({
        {{"item", 3}, {"objectTemplate", "OldCoin"}}, {{"item", 50}, {"objectTemplate", "Rock"}}, {{"item", 3}, {"objectTemplate", "Coin"}}});
    WriteAll(file, doc.dump(2));
    ASSERT_FALSE(LevelsFile::Load(file).Ok());

    LogCapture log;
    auto opened = LevelFileSession::Open(file);
    ASSERT_TRUE(opened.session) << opened.error;
    EXPECT_EQ(log.Count("There was levelItems for same Item"), 1);
    const auto& items = opened.session->Database().Items();
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(items[0].Item(), Item::Rock);
    EXPECT_EQ(items[1].Item(), Item::Coin);
    EXPECT_EQ(items[1].ObjectTemplate(), "Coin") << "the last Coin entry is kept";
    EXPECT_EQ(items[2].Item(), Item::StartPoint);
    EXPECT_EQ(items[3].Item(), Item::Character);
    EXPECT_EQ(items[4].Item(), Item::MovingObstacle);
    EXPECT_EQ(items[4].ObjectTemplate(), "MovingObstacle");
    bool noted = false;
    for (const auto& n : opened.session->Notes()) noted = noted || n.find("There was levelItems for same Item") != std::string::npos;
    EXPECT_TRUE(noted);

    // The first save writes the repaired table, which the game loads.
    auto result = opened.session->Save(opened.session->Database());
    EXPECT_TRUE(result.Ok()) << result.message;
    const auto loaded = LevelsFile::Load(file);
    ASSERT_TRUE(loaded.Ok()) << loaded.error;
    EXPECT_EQ(loaded.database->LevelsList()[0], level);
}

TEST_F(EditorTest, AFileTheEditorCannotReadIsReportedAndLeftAlone) {
    WriteAll(file, "{\"levelsList\": [");
    const auto opened = LevelFileSession::Open(file);
    EXPECT_FALSE(opened.session);
    EXPECT_NE(opened.error.find("not valid JSON"), std::string::npos) << opened.error;
    EXPECT_EQ(ReadAll(file), "{\"levelsList\": [");
}

// --- The checker's verdict while editing --------------------------------------------------------

TEST_F(EditorTest, TheVerdictComesFromTheRealCheckerAndGuardsTheSave) {
    if (const std::string why = CheckerLacksJson(); !why.empty()) GTEST_SKIP() << why;
    WriteLevels({OneSwimmerLevel()});
    Open(0, true);
    ASSERT_TRUE(editor->WaitForVerdict(120.0));
    ASSERT_TRUE(editor->Verdict()->finished);
    EXPECT_TRUE(editor->Verdict()->winnable);
    EXPECT_TRUE(editor->Verdict()->problems.empty());

    // A swimmer whose timer runs out long before any boat gets there.
    Click({0.0f, 0.0f, -2.0f});
    Drag({0.0f, 0.0f, -2.0f}, {4.0f, 0.0f, 8.0f});
    for (int i = 0; i < 20; ++i) Key(Key::W, false, true);
    ASSERT_TRUE(editor->WaitForVerdict(120.0));
    EXPECT_FALSE(editor->Verdict()->winnable);
    const std::string before = ReadAll(file);
    Key(Key::S, true);
    EXPECT_NE(editor->Status().find("cannot be won"), std::string::npos) << editor->Status();
    EXPECT_EQ(ReadAll(file), before);
    Key(Key::S, true);
    EXPECT_EQ(editor->Status().rfind("Saved", 0), 0u) << editor->Status();

    // Invariants: a start point inside a rock's collider.
    Key(Key::Digit4);
    Click({0.95f, 0.0f, -6.0f});
    ASSERT_TRUE(editor->WaitForVerdict(120.0));
    ASSERT_FALSE(editor->Verdict()->problems.empty());
    EXPECT_NE(editor->Verdict()->problems[0].find("startPoint: inside the collider of the rock"), std::string::npos);
}

TEST(EditorWindow, TheWindowsKeysBecomeTheEditorsShortcuts) {
    using W = Platform::Application::Window;
    struct Case {
        W::Key windowKey;
        W::Modifiers modifiers;
        Key key;
    };
    const Case cases[] = {
        {W::Key::S, {.ctrl = true}, Key::S},           {W::Key::Z, {.shift = true, .ctrl = true}, Key::Z},
        {W::Key::R, {.shift = true}, Key::R},          {W::Key::Plus, {}, Key::Plus},
        {W::Key::Equals, {}, Key::Plus},               {W::Key::Backspace, {}, Key::Delete},
        {W::Key::PageDown, {}, Key::PageDown},         {W::Key::Up, {.ctrl = true}, Key::Up},
        {W::Key::Digit3, {}, Key::Digit3},             {W::Key::F1, {}, Key::F1},
        {W::Key::V, {.ctrl = true}, Key::V},           {W::Key::G, {.shift = true}, Key::G},
        {W::Key::Home, {}, Key::Home},
    };
    for (const Case& c : cases) {
        W::Event e{W::Event::Kind::KeyDown, {}};
        e.key = c.windowKey;
        e.modifiers = c.modifiers;
        const auto press = EditorWindow::KeyFrom(e);
        ASSERT_TRUE(press) << static_cast<int>(c.windowKey);
        EXPECT_EQ(press->key, c.key) << static_cast<int>(c.windowKey);
        EXPECT_EQ(press->ctrl, c.modifiers.ctrl) << static_cast<int>(c.windowKey);
        EXPECT_EQ(press->shift, c.modifiers.shift) << static_cast<int>(c.windowKey);
    }
    // A key the editor has no use for comes with its name, for the status line; modifiers alone
    // (keys the window does not name) are no key press.
    W::Event other{W::Event::Kind::KeyDown, {}};
    other.key = W::Key::F7;
    const auto unused = EditorWindow::KeyFrom(other);
    ASSERT_TRUE(unused);
    EXPECT_EQ(unused->key, Key::Unknown);
    EXPECT_EQ(unused->name, "F7");
    other.key = W::Key::Unknown;
    EXPECT_FALSE(EditorWindow::KeyFrom(other));
    other.key = W::Key::Slash;
    other.modifiers.shift = true;
    ASSERT_TRUE(EditorWindow::KeyFrom(other));
    EXPECT_EQ(EditorWindow::KeyFrom(other)->key, Key::Question);
    other.kind = W::Event::Kind::KeyUp;
    other.key = W::Key::S;
    EXPECT_FALSE(EditorWindow::KeyFrom(other));
}

TEST(EditorWindow, TheEditorNeedsAWindow) {
    EXPECT_FALSE(ParseCommandLine({"--editor", "--headless"}).error.empty());
    const auto parsed = ParseCommandLine({"--editor", "--levels", "x.json", "--level", "2"});
    ASSERT_TRUE(parsed.error.empty()) << parsed.error;
    EXPECT_TRUE(parsed.options.editor);
    EXPECT_EQ(parsed.options.levels, "x.json");
    EXPECT_EQ(parsed.options.level, 2);
}

}  // namespace
}  // namespace App::Editor
