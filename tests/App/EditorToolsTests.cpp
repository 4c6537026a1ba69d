// The designer's tools: the grid and its snapping (saved positions are round numbers),
// selections of several items (box and shift-click) moved, turned and deleted together, copy,
// paste and duplicate (also onto another level, and items that would land outside the sea),
// a moving boat dragged with its whole route, zoom and pan, the help and the keys that do
// nothing.
#include <gtest/gtest.h>

#include <regex>

#include "App/EditorTestFixture.h"
#include "Game/Scripts/LevelsSystem/EditorSceneScripts/SavableItem.h"
#include "Platform/Engine/Transform.h"
#include "Platform/Render/Camera.h"
#include "Platform/UI/Text.h"

namespace App::Editor {
namespace {

using namespace Testing;

Level Layout(std::vector<ItemSave> items, std::vector<Vector3> swimmers = {{-3.0f, 0.0f, 4.0f}}) {
    std::vector<CharacterSave> c;
    for (Vector3 s : swimmers) c.emplace_back(ItemSave(Item::Character, s, {}, Vector3::One()), 1);
    return Level(std::move(items), {0.0f, 0.0f, -6.0f}, std::move(c), {}, {}, {}, 5.0f);
}

ItemSave Coin(float x, float z) { return ItemSave(Item::Coin, {x, 0.0f, z}, {}, Vector3::One()); }
ItemSave Rock(float x, float z) { return ItemSave(Item::Rock, {x, 0.0f, z}, {}, Vector3::One()); }

TEST_F(EditorTest, TheGridSnapsPlacingAndDraggingAndSavedPositionsAreRoundNumbers) {
    WriteLevels({OneSwimmerLevel()});
    Open();
    Key(Key::G);
    EXPECT_FLOAT_EQ(editor->GridStep(), 0.5f);
    Key(Key::Digit3);
    Click({1.13f, 0.0f, -2.37f});
    Key(Key::G, false, true);
    EXPECT_FLOAT_EQ(editor->GridStep(), 0.25f);
    Click({2.13f, 0.0f, 1.37f});
    Key(Key::Digit0);
    Drag({1.0f, 0.0f, -2.5f}, {2.6f, 0.0f, -2.9f});
    auto items = editor->SceneLevel().ItemsList();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].Position(), (Vector3{2.5f, 0.0f, -3.0f}));
    EXPECT_EQ(items[1].Position(), (Vector3{2.25f, 0.0f, 1.25f}));

    // Without the grid, items still land on hundredths, not on whatever the pointer gave.
    Key(Key::G);
    EXPECT_FLOAT_EQ(editor->GridStep(), 0.0f);
    Key(Key::Digit4);
    Click({-1.2345f, 0.0f, 3.4567f});
    const Vector3 rock = editor->SceneLevel().ItemsList().back().Position();
    EXPECT_NEAR(rock.x * 100.0f, std::round(rock.x * 100.0f), 1e-3f);
    EXPECT_NEAR(rock.z * 100.0f, std::round(rock.z * 100.0f), 1e-3f);
    Key(Key::S, true);
    Key(Key::S, true);
    ASSERT_EQ(editor->Status().rfind("Saved", 0), 0u) << editor->Status();
    const std::string text = ReadAll(file);
    EXPECT_FALSE(std::regex_search(text, std::regex(R"(\d\.\d{4,})"))) << "a long decimal was saved";
    EXPECT_NE(text.find("2.25"), std::string::npos);
}

TEST_F(EditorTest, ABoxAndShiftClicksSelectSeveralItemsThatMoveTurnAndGoTogether) {
    WriteLevels({Layout({Coin(-2.0f, 0.0f), Coin(-1.0f, 1.0f), Rock(3.0f, 3.0f)})});
    Open();
    // A box on empty sea around the swimmer and the two coins.
    Drag({-3.6f, 0.0f, -0.8f}, {-0.4f, 0.0f, 4.6f});
    EXPECT_EQ(editor->SelectedObjects().size(), 3u) << editor->Status();
    editor->SetModifiers(true, false);
    Click({3.0f, 0.0f, 3.0f});
    EXPECT_EQ(editor->SelectedObjects().size(), 4u);
    Click({3.0f, 0.0f, 3.0f});
    EXPECT_EQ(editor->SelectedObjects().size(), 3u) << "a second shift-click takes the rock out again";
    editor->SetModifiers(false, false);

    // Dragging one moves them all by the same step; the rock stays.
    Drag({-2.0f, 0.0f, 0.0f}, {-1.0f, 0.0f, -1.0f});
    Level now = editor->SceneLevel();
    EXPECT_EQ(now.CharactersList()[0].ItemSave().Position(), (Vector3{-2.0f, 0.0f, 3.0f}));
    EXPECT_EQ(now.ItemsList()[0].Position(), (Vector3{-1.0f, 0.0f, -1.0f}));
    EXPECT_EQ(now.ItemsList()[1].Position(), (Vector3{0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(now.ItemsList()[2].Position(), (Vector3{3.0f, 0.0f, 3.0f}));
    EXPECT_EQ(editor->SelectedObjects().size(), 3u);

    // Turned about their middle: their distances to each other stay.
    Key(Key::R);
    const Level turned = editor->SceneLevel();
    EXPECT_NE(turned.ItemsList()[0].Position(), now.ItemsList()[0].Position());
    EXPECT_NEAR(Vector3::Distance(turned.ItemsList()[0].Position(), turned.ItemsList()[1].Position()),
                Vector3::Distance(now.ItemsList()[0].Position(), now.ItemsList()[1].Position()), 0.03f);
    EXPECT_FLOAT_EQ(turned.ItemsList()[0].Rotation().y, 15.0f);
    EXPECT_EQ(turned.ItemsList()[2].Position(), (Vector3{3.0f, 0.0f, 3.0f}));

    // A group pushed against the edge of the sea keeps its shape.
    Key(Key::Z, true);
    EXPECT_TRUE(editor->SelectedObjects().empty()) << "an undo lays the level out afresh";
    Drag({-3.6f, 0.0f, -1.6f}, {0.4f, 0.0f, 3.6f});
    ASSERT_EQ(editor->SelectedObjects().size(), 3u);
    Drag({-1.0f, 0.0f, -1.0f}, {-9.0f, 0.0f, -1.0f});
    now = editor->SceneLevel();
    EXPECT_FLOAT_EQ(now.CharactersList()[0].ItemSave().Position().x, -EditorScene::SEA_LIMIT_X);
    EXPECT_NEAR(now.ItemsList()[1].Position().x - now.ItemsList()[0].Position().x, 1.0f, 1e-4f);

    // Deleted together, one undo brings them all back.
    Key(Key::Delete);
    EXPECT_TRUE(editor->SceneLevel().CharactersList().empty());
    EXPECT_EQ(editor->SceneLevel().ItemsList().size(), 1u);
    Key(Key::Z, true);
    EXPECT_EQ(editor->SceneLevel().ItemsList().size(), 3u);

    // Ctrl-A takes everything, the start point too; deleting keeps the start point.
    Key(Key::A, true);
    EXPECT_EQ(editor->SelectedObjects().size(), 5u);
    Key(Key::Delete);
    EXPECT_NE(editor->Status().find("the start point stays"), std::string::npos) << editor->Status();
    EXPECT_TRUE(editor->SceneLevel().ItemsList().empty());
}

TEST_F(EditorTest, CopiesPasteBesideTheOriginalsOrOntoAnotherLevelAndNeverOffTheSea) {
    // The second level holds a coin beyond the sea's edge, as a hand-made file may.
    WriteLevels({Layout({Coin(5.2f, 0.0f)}), Layout({Coin(6.5f, 2.0f)}, {})});
    Open();
    Click({5.2f, 0.0f, 0.0f});
    Key(Key::C, true);
    Key(Key::V, true);
    auto items = editor->SceneLevel().ItemsList();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1].Position(), (Vector3{EditorScene::SEA_LIMIT_X, 0.0f, -0.5f})) << "stepped aside, held at the edge";
    EXPECT_NE(editor->Status().find("outside the sea and moved to its edge"), std::string::npos) << editor->Status();

    // Onto another level the copies land where they were.
    Click({-3.0f, 0.0f, 4.0f});
    Key(Key::C, true);
    Key(Key::PageDown);
    Key(Key::V, true);
    ASSERT_EQ(editor->SceneLevel().CharactersList().size(), 1u);
    EXPECT_EQ(editor->SceneLevel().CharactersList()[0].ItemSave().Position(), (Vector3{-3.0f, 0.0f, 4.0f}));
    EXPECT_EQ(editor->Status(), "Pasted 1 item.");

    // Copied from this level, beyond the sea, and pasted on the first: brought onto the sea.
    Click({6.5f, 0.0f, 2.0f});
    Key(Key::C, true);
    Key(Key::PageUp);
    Key(Key::V, true);
    items = editor->SceneLevel().ItemsList();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[2].Position(), (Vector3{EditorScene::SEA_LIMIT_X, 0.0f, 2.0f}));
    EXPECT_NE(editor->Status().find("1 of them was outside the sea"), std::string::npos) << editor->Status();

    // Duplicate: a copy beside each selected item, the clipboard left as it was.
    Click({-3.0f, 0.0f, 4.0f});
    Key(Key::D, true);
    ASSERT_EQ(editor->SceneLevel().CharactersList().size(), 2u);
    EXPECT_EQ(editor->SceneLevel().CharactersList()[1].ItemSave().Position(), (Vector3{-2.5f, 0.0f, 3.5f}));
    EXPECT_EQ(editor->SelectedObjects().size(), 1u) << "the copy is selected";
    Key(Key::Escape);
    Key(Key::C, true);
    EXPECT_NE(editor->Status().find("Nothing selected to copy"), std::string::npos);
}

TEST_F(EditorTest, DraggingAMovingBoatMovesItsWholeRouteAndItsEndsHaveTheirOwnHandles) {
    WriteLevels({OneSwimmerLevel()});
    Open();
    Key(Key::Digit5);
    Click({-3.0f, 0.0f, 4.0f});
    MovingObstacleSave s = editor->SceneLevel().MovingObstaclesList().at(0);
    ASSERT_EQ(s.linearMovementStartPosition, (Vector3{-3.0f, 0.0f, 4.0f}));
    ASSERT_EQ(s.linearMovementFinishPosition, (Vector3{0.0f, 0.0f, 4.0f}));
    Key(Key::Digit0);

    // The boat's body (clear of the dot of end A under it): route and boat together.
    Drag({-3.0f, 0.0f, 3.45f}, {-2.0f, 0.0f, 2.45f});
    s = editor->SceneLevel().MovingObstaclesList().at(0);
    EXPECT_EQ(s.linearMovementStartPosition, (Vector3{-2.0f, 0.0f, 3.0f}));
    EXPECT_EQ(s.linearMovementFinishPosition, (Vector3{1.0f, 0.0f, 3.0f}));

    // End A's dot and end B move one end each (the middle dot is tried in EditorTests).
    Drag({-2.0f, 0.0f, 3.0f}, {-2.0f, 0.0f, 1.0f});
    s = editor->SceneLevel().MovingObstaclesList().at(0);
    EXPECT_EQ(s.linearMovementStartPosition, (Vector3{-2.0f, 0.0f, 1.0f}));
    EXPECT_EQ(s.linearMovementFinishPosition, (Vector3{1.0f, 0.0f, 3.0f}));
    Drag({1.0f, 0.0f, 3.0f}, {2.0f, 0.0f, 6.0f});
    EXPECT_EQ(editor->SceneLevel().MovingObstaclesList().at(0).linearMovementFinishPosition, (Vector3{2.0f, 0.0f, 6.0f}));

    // On a circle: the boat or the centre moves it, the rim dot opposite the boat sets its radius.
    Key(Key::T);
    s = editor->SceneLevel().MovingObstaclesList().at(0);
    ASSERT_EQ(s.type, MovingObstacleType::Circle);
    const Vector3 boat = s.circlarMovementCenter + Vector3{s.circlarMovementRadius, 0.0f, 0.0f};
    Drag(boat + Vector3{0.0f, 0.0f, 0.5f}, boat + Vector3{1.0f, 0.0f, 0.5f});
    MovingObstacleSave c = editor->SceneLevel().MovingObstaclesList().at(0);
    EXPECT_NEAR(c.circlarMovementCenter.x, s.circlarMovementCenter.x + 1.0f, 0.02f);
    EXPECT_FLOAT_EQ(c.circlarMovementRadius, s.circlarMovementRadius);
    const Vector3 rim = c.circlarMovementCenter - Vector3{c.circlarMovementRadius, 0.0f, 0.0f};
    Drag(rim, rim - Vector3{1.0f, 0.0f, 0.0f});
    EXPECT_NEAR(editor->SceneLevel().MovingObstaclesList().at(0).circlarMovementRadius, c.circlarMovementRadius + 1.0f, 0.03f);
}

TEST_F(EditorTest, TheSeaZoomsAndPansWithinLimitsAndSaysWhenNothingIsInView) {
    WriteLevels({OneSwimmerLevel()});
    Open();
    const float whole = editor->Camera().OrthographicSize();
    const Vector2 swimmer = editor->ScreenOf({0.0f, 0.0f, -2.0f});
    editor->Zoom(3.0f, swimmer);
    EXPECT_NEAR(editor->ZoomFactor(), 1.728f, 1e-3f);
    EXPECT_NEAR(editor->Camera().OrthographicSize(), whole / 1.728f, 1e-3f);
    const Vector2 after = editor->ScreenOf({0.0f, 0.0f, -2.0f});
    EXPECT_NEAR(after.x, swimmer.x, 1.0f) << "the point under the pointer stays under it";
    EXPECT_NEAR(after.y, swimmer.y, 1.0f);
    // Items are still picked where they are drawn.
    Click({0.0f, 0.0f, -2.0f});
    ASSERT_NE(editor->Selected(), nullptr);

    editor->Zoom(40.0f, swimmer);
    EXPECT_FLOAT_EQ(editor->ZoomFactor(), 4.0f);
    editor->Zoom(1.0f, swimmer);
    EXPECT_NE(editor->Status().find("as far as the editor goes"), std::string::npos) << editor->Status();

    // Panned to an empty corner: the status says so, and the player's frame stays in reach.
    editor->PanBy({-5000.0f, -5000.0f});
    EXPECT_NE(editor->Status().find("No item of this level is in view"), std::string::npos) << editor->Status();
    const Vector3 centre = editor->WorldOf({270.0f, 480.0f});
    EXPECT_LT(std::fabs(centre.x), 5.4f + 2.0f);
    Key(Key::Home);
    EXPECT_FLOAT_EQ(editor->ZoomFactor(), 1.0f);
    EXPECT_FLOAT_EQ(editor->Camera().OrthographicSize(), whole);
}

TEST_F(EditorTest, TheHelpListsEveryKeyAndKeysThatDoNothingSaySo) {
    WriteLevels({OneSwimmerLevel()});
    Open();
    EXPECT_FALSE(Platform::UI::UIQuery::FindVisible(editor->World(), "HelpText"));
    Key(Key::F1);
    Step();
    const auto help = Platform::UI::UIQuery::FindVisible(editor->World(), "HelpText");
    ASSERT_TRUE(help);
    const std::string text = help->object->GetComponent<Platform::UI::Text>()->text;
    for (const char* entry : {"Ctrl-C copy", "Ctrl-V paste", "Ctrl-D duplicate", "G grid", "Wheel: zoom", "Middle-drag", "Shift-click",
                              "box selection", "V the player's view", "B the checker's best route", "Ctrl-S save", "P play-test",
                              "Ctrl-Del", "Home"}) {
        EXPECT_NE(text.find(entry), std::string::npos) << entry;
    }
    Key(Key::Escape);
    EXPECT_FALSE(editor->HelpShown());
    Key(Key::Question);
    EXPECT_TRUE(editor->HelpShown());
    ClickButton("HelpBackdrop");
    EXPECT_FALSE(editor->HelpShown()) << "a click closes the help";

    editor->OnKey({Key::Unknown, false, false, "F7"});
    EXPECT_EQ(editor->Status(), "F7 does nothing in the editor. F1 lists every key.");
    Key(Key::Z);
    EXPECT_NE(editor->Status().find("Z alone does nothing: Ctrl-Z undoes"), std::string::npos) << editor->Status();
    Key(Key::Up);
    EXPECT_NE(editor->Status().find("Ctrl-Up moves the level"), std::string::npos) << editor->Status();
}

}  // namespace
}  // namespace App::Editor
