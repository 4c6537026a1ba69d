// What the designer sees around and over the level: the panels (palette, verdict, inspector,
// actions, status), the overlay on the sea (routes, handles, labels, selection, the checker's
// markers and best route, the player's view), the help and the questions the editor asks.
#include <algorithm>
#include <cmath>
#include <functional>

#include "App/Editor/EditorScene.h"
#include "App/Editor/EditorSceneParts.h"
#include "App/Editor/PlayerViewOverlay.h"
#include "Platform/UI/UiBuilder.h"
#include "Game/Scripts/LevelsSystem/EditorSceneScripts/CharacterSavableItem.h"
#include "Game/Scripts/LevelsSystem/EditorSceneScripts/MovingObstacleSavableItem.h"
#include "Game/Scripts/LevelsSystem/EditorSceneScripts/SavableItem.h"
#include "Game/Scripts/LevelsSystem/EditorSceneScripts/StartPointHandles.h"
#include "Game/Scripts/LevelsSystem/EditorSceneScripts/StartPointSave.h"
#include "Platform/Engine/Input.h"
#include "Platform/Engine/Journal.h"
#include "Platform/Engine/Log.h"
#include "Platform/Engine/Transform.h"
#include "Platform/Render/Camera.h"
#include "Platform/Render/LineRenderer.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/RectTransform.h"
#include "Platform/UI/Text.h"

namespace App::Editor {

namespace UiBuilder = Platform::UI::UiBuilder;

using namespace Parts;
using Kestrel::CharacterSavableItem;
using Kestrel::Item;
using Kestrel::MovingObstacleSavableItem;
using Kestrel::SavableItem;
using Kestrel::CoveRun::MovingObstacleSave;
using Kestrel::CoveRun::MovingObstacleType;
using Kestrel::CoveRun::StartPointHandles;
using Kestrel::CoveRun::StartPointSave;
using Platform::Engine::Input;
using Platform::Engine::Vector2;
using Platform::UI::Canvas;
using Platform::UI::Image;
using Platform::UI::Text;
using UiBuilder::Anchor;

namespace {

// Every key and mouse action, as the help lists them.
constexpr const char* HELP_TEXT =
    "MOUSE\n"
    "Click the sea: place the kind picked in the palette (Select: pick an item)\n"
    "Drag an item: move it (a moving boat moves its whole route)\n"
    "Drag an obstacle's A / B dots: move its route's ends; middle dot: the route\n"
    "Circle route: drag the centre dot to move it, the rim dot for its radius\n"
    "Drag on empty sea: box selection    Shift-click: add or remove an item\n"
    "Wheel: zoom    Middle-drag: pan the sea    Home: the whole sea\n"
    "\n"
    "KEYS\n"
    "0 / Esc select   1 start   2 swimmer   3 coin   4 rock   5 obstacle\n"
    "Del delete the selection    Ctrl-A select all\n"
    "Ctrl-C copy   Ctrl-V paste (also on another level)   Ctrl-D duplicate\n"
    "R / Shift-R rotate    + / - scale    W / Shift-W swimmer's waiting share\n"
    "T straight/circle   S / Shift-S speed   L looping   I direction\n"
    "[ ] the level's full waiting time\n"
    "G grid on/off   Shift-G grid step 0.25 / 0.5    Ctrl-+ / Ctrl-- zoom\n"
    "V the player's view (HUD, menu buttons, banner)   B the checker's best route\n"
    "Ctrl-Z undo   Ctrl-Y / Ctrl-Shift-Z redo   Ctrl-S save\n"
    "P play-test   PgUp / PgDn level   N new level   Ctrl-Up / Ctrl-Down move it\n"
    "Ctrl-Del delete the level (press twice)    F1 / ? this help\n"
    "\n"
    "Unsaved work is kept every minute in the file's .recovery beside it.";

// The first few words of a finding, for a marker's label.
std::string Short(const std::string& text) {
    // Up to 28 characters pass unchanged. Longer text is cut at the last space at or before index
    // 26, or at 26 characters if there is none: "Swimmer 3 cannot be reached in time" has that
    // space at index 19 and becomes "Swimmer 3 cannot be...".
    if (text.size() <= 28) return text;
    const std::size_t cut = text.rfind(' ', 26);
    return text.substr(0, cut == std::string::npos ? 26 : cut) + "...";
}

}  // namespace

// --- Building ----------------------------------------------------------------------------------

void EditorScene::BuildInterface() {
    using namespace UiBuilder;
    // Builds the objects once and keeps pointers to those that change; RefreshPanels and
    // RefreshOverlay later only rewrite their text, colour, position and visibility. Objects are
    // created between BeginBuild and EndBuild, here as in the other builders.
    world_->BeginBuild();
    // Handles and labels on the sea go under the panels.
    overlayRoot_ = Overlay("EditorHandles", nullptr, 5);
    playerView_ = std::make_unique<PlayerViewOverlay>(overlayRoot_);
    // The position and size are placeholders: RefreshOverlay sets both while a box is being
    // dragged.
    selectionBox_ = MakeImage("SelectionBox", overlayRoot_, Anchor::At(0, 0), {0, 0}, {10, 10}, "Solid", Color{1.0f, 0.85f, 0.3f, 0.18f});
    selectionBox_->gameObject().SetActive(false);
    GameObject* page = Page("EditorInterface", nullptr, 10);

    // Top: title and verdict, then the palette.
    Panel("TopBar", page, Anchor{{0, 1}, {1, 1}}, {0, -115}, {0, 230}, PANEL, "Solid");
    // Positions are centres, and a width on a stretched anchor is added to the page width W. The
    // title therefore runs from 20 to W - 520, and the verdict badge from W - 515 to W - 15. A
    // wider badge needs a narrower title.
    titleText_ = Label("Title", page, Anchor{{0, 1}, {1, 1}}, {-250, -42}, {-540, 64}, "", 34, Color::White());
    titleText_->alignment = Platform::UI::TextAnchor::MiddleLeft;
    verdictBadge_ = MakeImage("VerdictBadge", page, Anchor::At(1, 1), {-265, -42}, {500, 66}, "Pill", BUSY);
    verdictText_ = Label("Verdict", &verdictBadge_->gameObject(), Anchor::Fill(), {0, 2}, {-16, 0}, "", 28, Color::White());

    // tools and keys are paired by index, and the loop below runs to a fixed 6, so a new tool
    // needs an entry in both arrays and a higher count.
    const Tool tools[] = {Tool::Select, Tool::StartPoint, Tool::Swimmer, Tool::Coin, Tool::Rock, Tool::Obstacle};
    const char* keys[] = {"0", "1", "2", "3", "4", "5"};
    for (int i = 0; i < 6; ++i) {
        // A copy made in each round, so each button's lambda keeps its own tool.
        const Tool t = tools[i];
        // A step of 178 with buttons 168 wide leaves gaps of 10; the sixth button is centred at 95
        // + 5 * 178 = 985.
        Platform::UI::Button* b = MakeButton(std::string("Tool") + ToolName(t), page, Anchor::At(0, 1),
                                             {95.0f + 178.0f * static_cast<float>(i), -128}, {168, 82}, BUTTON,
                                             std::string(keys[i]) + " " + ToolName(t), [this, t] { SetTool(t); });
        // The caption text is read from the button's first child, so this depends on how
        // MakeButton orders its children.
        if (auto* caption = b->gameObject().GetTransform().GetChild(0)->gameObject().GetComponent<Text>()) caption->fontSize = 32;
        // The image is kept beside its tool so that RefreshPanels can highlight the one matching
        // tool_.
        toolButtons_.push_back({t, b->gameObject().GetComponent<Image>()});
    }
    // Holds the hint line under the palette, which RefreshPanels fills with the tool's hint, the
    // grid step and the zoom.
    viewText_ = Label("PaletteHint", page, Anchor{{0, 1}, {1, 1}}, {0, -198}, {-40, 36}, "", 25, Color{0.8f, 0.9f, 1.0f, 0.9f});
    viewText_->bold = false;

    // Bottom: inspector, level, actions, status, shortcuts.
    Panel("BottomBar", page, Anchor{{0, 0}, {1, 0}}, {0, 204}, {0, 408}, PANEL, "Solid");
    inspectorText_ = Label("Inspector", page, Anchor{{0, 0}, {1, 0}}, {0, 376}, {-40, 46}, "", 30, Color::White());

    auto small = [&](const std::string& name, Vector2 at, float width, const std::string& caption, std::function<void()> click) {
        Platform::UI::Button* b = MakeButton(name, page, Anchor::At(0, 0), at, {width, 64}, BUTTON, caption, std::move(click));
        if (auto* c = b->gameObject().GetTransform().GetChild(0)->gameObject().GetComponent<Text>()) c->fontSize = 28;
        return &b->gameObject();
    };
    // Inspector row (what the selection allows).
    float x = 110;
    // Adds a button to a group and moves x on for the next. x runs 65 ahead of the button's left
    // edge: at x = 110 a button 100 wide is centred at 95 and starts at 45; x then becomes 220, so
    // the next starts at 155, after a gap of 10.
    auto row = [&](std::vector<GameObject*>& group, const std::string& name, float width, const std::string& caption,
                   std::function<void()> click) {
        GameObject* go = small(name, {x + width * 0.5f - 65, 314}, width, caption, std::move(click));
        group.push_back(go);
        x += width + 10;
    };
    row(inspectorButtons_, "RotateLeft", 100, "R-", [this] { RotateSelected(-15.0f); });
    row(inspectorButtons_, "RotateRight", 100, "R+", [this] { RotateSelected(15.0f); });
    // The two scale buttons pass reciprocal factors, so one press of each multiplies to 1 and the
    // steps do not drift apart, as 0.9 and 1.1 would (0.99).
    row(inspectorButtons_, "ScaleDown", 90, "-", [this] { ScaleSelected(1.0f / 1.1f); });
    row(inspectorButtons_, "ScaleUp", 90, "+", [this] { ScaleSelected(1.1f); });
    row(inspectorButtons_, "DeleteItem", 110, "Del", [this] { DeleteSelected(); });
    // After the common buttons x is 650. The swimmer and obstacle groups both start here and cover
    // the same stretch of the row, so they must not be visible together; RefreshPanels picks the
    // group by the kind of the selected item.
    const float afterCommon = x;
    row(swimmerButtons_, "ShareDown", 150, "Wait -", [this] { ChangeWaitingShare(-0.05f); });
    row(swimmerButtons_, "ShareUp", 150, "Wait +", [this] { ChangeWaitingShare(0.05f); });
    x = afterCommon;
    row(obstacleButtons_, "ObstacleType", 100, "T", [this] { ToggleObstacleType(); });
    row(obstacleButtons_, "SpeedDown", 90, "S-", [this] { ChangeObstacleSpeed(-1.0f); });
    row(obstacleButtons_, "SpeedUp", 90, "S+", [this] { ChangeObstacleSpeed(1.0f); });
    row(obstacleButtons_, "Looped", 60, "L", [this] { ToggleObstacleLooped(); });
    row(obstacleButtons_, "Inverse", 60, "I", [this] { ToggleObstacleInverse(); });

    // Level row.
    levelText_ = Label("LevelLine", page, Anchor::At(0, 0), {250, 240}, {470, 56}, "", 30, Color::White());
    levelText_->alignment = Platform::UI::TextAnchor::MiddleLeft;
    small("WaitDown", {560, 240}, 90, "[", [this] { ChangeMaxWaiting(-0.5f); });
    small("WaitUp", {660, 240}, 90, "]", [this] { ChangeMaxWaiting(0.5f); });
    // current_ is read at the click, not when the button is built. GoToLevel wraps, so going back
    // from the first level opens the last.
    small("PrevLevel", {790, 240}, 150, "< PgUp", [this] { GoToLevel(current_ - 1); });
    small("NextLevel", {955, 240}, 150, "PgDn >", [this] { GoToLevel(current_ + 1); });

    // Actions.
    const struct {
        const char* name;
        const char* caption;
        float width;
        std::function<void()> click;
    } actions[] = {
        {"NewLevel", "N New", 120, [this] { NewLevelAfterCurrent(); }},
        {"Undo", "Undo", 120, [this] { Undo(); }},
        {"Redo", "Redo", 120, [this] { Redo(); }},
        {"GridToggle", "G Grid", 130, [this] { ToggleGrid(); }},
        {"PlayerViewToggle", "V View", 130, [this] { TogglePlayerView(); }},
        {"HelpButton", "F1 ?", 100, [this] { ToggleHelp(); }},
        {"PlayTest", "P Play", 120, [this] { RequestPlayTest(); }},
        {"SaveLevels", "Save", 120, [this] { Save(); }},
    };
    // From here x is the true left edge, unlike in the inspector row: the first button, 120 wide,
    // is centred at 90, and the next one starts at 30 + 120 + 8 = 158. The eight buttons end at
    // 1046.
    x = 30;
    for (const auto& a : actions) {
        GameObject* go = small(a.name, {x + a.width * 0.5f, 166}, a.width, a.caption, a.click);
        x += a.width + 8;
        // The name is made a std::string because comparing two const char pointers would compare
        // addresses, not letters.
        if (std::string(a.name) == "SaveLevels") go->GetComponent<Image>()->color = Color{0.2f, 0.65f, 0.35f, 1.0f};
        if (std::string(a.name) == "PlayTest") go->GetComponent<Image>()->color = Color{0.85f, 0.45f, 0.15f, 1.0f};
    }

    statusText_ = Label("Status", page, Anchor{{0, 0}, {1, 0}}, {0, 97}, {-40, 60}, "", 26, Color{1.0f, 0.95f, 0.8f, 1.0f});
    statusText_->wrap = true;
    Text* keys2 = Label("Shortcuts", page, Anchor{{0, 0}, {1, 0}}, {0, 34}, {-30, 60},
                        "Del delete  R rotate  +/- scale  W wait  Ctrl-C/V/D copy, paste, duplicate  G grid  V view\n"
                        "B best route  Ctrl-Z/Y undo/redo  Ctrl-S save  P play  PgUp/PgDn  wheel zoom  F1 every key",
                        21, Color{0.75f, 0.85f, 0.95f, 0.9f});
    keys2->bold = false;
    keys2->wrap = true;
    // Closed before BuildHelp and BuildPrompt, which each open and close a build of their own.
    // RefreshPanels comes last, when the texts and button groups it writes to exist.
    world_->EndBuild();
    BuildHelp();
    BuildPrompt();
    RefreshPanels();
}

void EditorScene::BuildHelp() {
    using namespace UiBuilder;
    world_->BeginBuild();
    // Order 40 puts the help above the panels at 10 and the handles at 5; the prompt at 45 lies
    // above the help too.
    helpPanel_ = Page("EditorHelp", nullptr, 40);
    // The whole panel is a button: a click anywhere closes it.
    Platform::UI::Button* backdrop = MakeButton("HelpBackdrop", helpPanel_, Anchor::Fill(), {0, 0}, {0, 0}, Color{0.02f, 0.08f, 0.16f, 0.95f},
                                                "", [this] { ToggleHelp(); });
    backdrop->GetComponent<Image>()->sprite = "Solid";
    Label("HelpTitle", helpPanel_, Anchor{{0, 1}, {1, 1}}, {0, -90}, {-60, 80}, "Level editor: every key and mouse action", 40, BUTTON_ON);
    Text* body = Label("HelpText", helpPanel_, Anchor::Fill(), {0, -20}, {-70, -260}, HELP_TEXT, 27, Color::White());
    body->wrap = true;
    body->bold = false;
    body->alignment = Platform::UI::TextAnchor::UpperLeft;
    Label("HelpClose", helpPanel_, Anchor{{0, 0}, {1, 0}}, {0, 70}, {-60, 60}, "F1, ? or Esc closes this help", 30, Color{0.8f, 0.9f, 1.0f, 0.9f});
    world_->EndBuild();
    // Built once and hidden; ToggleHelp only switches the panel on and off.
    helpPanel_->SetActive(false);
}

void EditorScene::BuildPrompt() {
    using namespace UiBuilder;
    world_->BeginBuild();
    promptPanel_ = Page("EditorPrompt", nullptr, 45);
    MakeImage("PromptShade", promptPanel_, Anchor::Fill(), {0, 0}, {0, 0}, "Solid", Color{0.0f, 0.02f, 0.05f, 0.55f}, true);
    Panel("PromptCard", promptPanel_, Anchor::At(0.5f, 0.5f), {0, 40}, {960, 460}, Color{0.05f, 0.2f, 0.36f, 0.98f});
    promptText_ = Label("PromptText", promptPanel_, Anchor::At(0.5f, 0.5f), {0, 120}, {880, 250}, "", 32, Color::White());
    promptText_->wrap = true;
    // Buttons for both questions are made up front and tagged with their prompt. The Restore pair
    // and the Close trio share the card and overlap, so ShowPrompt has to switch on one set only.
    // Discard occurs in both, which is why the open question is kept in prompt_.
    const struct {
        Prompt prompt;
        const char* name;
        const char* caption;
        float x;
        Color color;
        Answer answer;
    } buttons[] = {
        {Prompt::Close, "PromptSave", "S Save", -300, Color{0.2f, 0.65f, 0.35f, 1.0f}, Answer::Save},
        {Prompt::Close, "PromptDiscard", "D Discard", 0, BAD, Answer::Discard},
        {Prompt::Close, "PromptCancel", "Esc Cancel", 300, BUTTON, Answer::Cancel},
        {Prompt::Restore, "PromptRestore", "R Restore", -170, Color{0.2f, 0.65f, 0.35f, 1.0f}, Answer::Restore},
        {Prompt::Restore, "PromptDiscardRecovery", "D Discard", 170, BAD, Answer::Discard},
    };
    for (const auto& b : buttons) {
        // Copied out because the lambda outlives both the loop variable and the local table.
        const Answer answer = b.answer;
        Platform::UI::Button* button =
            MakeButton(b.name, promptPanel_, Anchor::At(0.5f, 0.5f), {b.x, -80}, {270, 100}, b.color, b.caption, [this, answer] { AnswerPrompt(answer); });
        promptButtons_.push_back({b.prompt, &button->gameObject()});
    }
    world_->EndBuild();
    promptPanel_->SetActive(false);
}

// Opens a question, or closes the panel when given Prompt::None, for which no button in the table
// is tagged, so all of them go off.
void EditorScene::ShowPrompt(Prompt prompt, const std::string& text) {
    prompt_ = prompt;
    promptPanel_->SetActive(prompt != Prompt::None);
    promptText_->text = text;
    for (auto& [which, go] : promptButtons_) go->SetActive(which == prompt);
    if (prompt != Prompt::None) {
        // Ends a press or drag in progress, so a selection box half drawn disappears at the next
        // overlay refresh.
        pressing_ = false;
        // Only the first line goes to the status bar. Without a line break find returns npos, and
        // substr then takes the whole text.
        SetStatus(text.substr(0, text.find('\n')));
    }
}

// --- Toggles -----------------------------------------------------------------------------------

void EditorScene::ToggleHelp() {
    helpShown_ = !helpShown_;
    helpPanel_->SetActive(helpShown_);
    SetStatus(helpShown_ ? "Help: every key and mouse action. F1, ? or Esc closes it." : "Help closed.");
}

void EditorScene::TogglePlayerView() {
    // Only the flag changes here; RefreshOverlay hands it to the overlay object, which does the
    // drawing.
    playerViewShown_ = !playerViewShown_;
    SetStatus(playerViewShown_ ? "The player's view: HUD (yellow), menu buttons (violet), game buttons (teal), banner (red). V hides it."
                               : "The player's view is hidden.");
    RefreshPanels();
}

void EditorScene::ToggleBestRoute() {
    // The flag flips before the checks below, which only choose the message. Switched on while the
    // check is still running, it stays on, and RefreshOverlay draws the route once a verdict with
    // one is there.
    bestRouteShown_ = !bestRouteShown_;
    if (!bestRouteShown_) return SetStatus("The best route is hidden.");
    if (!verdict_) return SetStatus("The best route shows once the check is in (the badge says Checking...).");
    if (verdict_->bestRoute.empty()) return SetStatus("The checker gave no route for this level.");
    SetStatus(verdict_->bestRouteWon ? "The checker's best winning route (green). B hides it."
                                     : "No plan won this level: the closest one the checker found (orange). B hides it.");
}

// --- Panels ------------------------------------------------------------------------------------

void EditorScene::SetStatus(std::string text) {
    // A text equal to the present status is not journalled again. The comparison must come before
    // the move below, which empties text.
    if (text != status_) Platform::Engine::Journal::Record("editor_status", {{"text", text}});
    status_ = std::move(text);
    // The label does not exist until BuildInterface has made it; until then the text is only kept
    // in status_.
    if (statusText_) statusText_->text = status_;
}

std::string EditorScene::VerdictText() const {
    // The first matching case wins, from "no result" to "good result": a check that did not finish
    // is reported as failed before its other fields are looked at, and broken rules hide whether
    // the level is winnable. The extras are then appended, giving for example "Winnable: 2 stars,
    // 1 to fix  diff 3.4".
    if (!options_.runChecker) return "Not checked";
    if (!verdict_) return "Checking...";
    std::string text;
    if (!verdict_->finished) text = "Check failed";
    else if (!verdict_->problems.empty()) text = "Rules broken";
    else if (!verdict_->winnable) text = "Cannot be won";
    else text = "Winnable: " + std::to_string(verdict_->bestStars) + (verdict_->bestStars == 1 ? " star" : " stars");
    if (verdict_->finished && !verdict_->findings.empty()) text += ", " + std::to_string(verdict_->findings.size()) + " to fix";
    if (verdict_->difficulty) text += "  diff " + Fixed(static_cast<float>(*verdict_->difficulty), 1);
    return text;
}

void EditorScene::RefreshPanels() {
    // Lets edits made before BuildInterface call this without touching labels that are not there
    // yet.
    if (!titleText_) return;
    const bool dirty = Dirty();
    titleText_->text = "Level " + std::to_string(current_ + 1) + " / " + std::to_string(levels_.size()) + "  " +
                       session_.Path().filename().string() + (dirty ? " (unsaved)" : "");
    verdictText_->text = VerdictText();
    // BUSY remains while the checker is on but has no verdict. The badge is stricter than its
    // text: one finding is enough for BAD, so "Winnable: 2 stars, 1 to fix" is shown on the BAD
    // colour.
    Color badge = BUSY;
    if (!options_.runChecker) badge = Color{0.4f, 0.5f, 0.6f, 1.0f};
    else if (verdict_) badge = verdict_->finished && verdict_->winnable && verdict_->problems.empty() && verdict_->findings.empty() ? GOOD : BAD;
    verdictBadge_->color = badge;
    for (auto& [t, image] : toolButtons_) image->color = t == tool_ ? BUTTON_ON : BUTTON;
    viewText_->text = std::string(tool_ == Tool::Select ? "Click an item, drag a box on empty sea" : "Click the sea to place it, drag to move") +
                      "   grid " + (gridOn_ ? Fixed(gridStep_, 2) : std::string("off")) + "   zoom " + Percent(zoom_) + "   F1 help";

    const std::vector<GameObject*> selection = SelectedObjects();
    // sel is the main selected item and may be null, while selection is the whole set. The kind of
    // sel decides the buttons and text only when no more than one item is selected.
    GameObject* sel = selected_.Get();
    const auto* swimmer = sel ? sel->GetComponent<CharacterSavableItem>() : nullptr;
    const auto* obstacle = sel ? sel->GetComponent<MovingObstacleSavableItem>() : nullptr;
    const bool isStart = sel && sel->GetComponent<StartPointSave>();
    const bool many = selection.size() > 1;
    // A start point on its own gets none of the common buttons; within a larger selection they
    // stay, for the other items.
    for (GameObject* go : inspectorButtons_) go->SetActive(sel != nullptr && (!isStart || many));
    for (GameObject* go : swimmerButtons_) go->SetActive(swimmer != nullptr && !many);
    for (GameObject* go : obstacleButtons_) go->SetActive(obstacle != nullptr && !many);

    std::string inspector = "Nothing selected";
    if (many) {
        inspector = std::to_string(selection.size()) + " items selected: drag, R, Del, Ctrl-C / Ctrl-D";
    } else if (isStart) {
        inspector = "Start point: the boat starts here";
    } else if (swimmer) {
        // The swimmer stores a share of the level's full waiting time, not seconds: a share of 0.5
        // with a full wait of 8 s reads as 4.0 s, and changing the full wait changes the seconds
        // of every swimmer.
        inspector = "Swimmer: waits " + Percent(swimmer->waitingPercentage) + " = " +
                    Fixed(swimmer->waitingPercentage * maxWaitingDuration_, 1) + " s";
    } else if (obstacle) {
        const MovingObstacleSave& s = obstacle->Save();
        inspector = std::string("Obstacle: ") + (s.type == MovingObstacleType::Linear ? "straight" : "circle") + ", speed " +
                    Fixed(s.movementSpeed, 0) + (s.loopedMovement ? ", loops" : ", once") + (s.inverseDirection ? ", reversed" : "");
    } else if (sel) {
        const auto* item = sel->GetComponent<SavableItem>();
        const auto* pose = sel->GetComponent<EditorPose>();
        // Without an EditorPose the text falls back to 0 degrees and scale 1.
        inspector = (item ? Kestrel::ToString(item->Item()) : std::string("Item")) + ": " + Fixed(pose ? pose->euler.y : 0.0f, 0) +
                    " deg, scale " + Fixed(pose ? pose->scale.x : 1.0f, 2);
    }
    inspectorText_->text = inspector;
    levelText_->text = "Full wait " + Fixed(maxWaitingDuration_, 1) + " s";
}

// --- The overlay on the sea --------------------------------------------------------------------

std::vector<std::pair<GameObject*, const CheckFinding*>> EditorScene::Markers() const {
    // Turns the findings' references, a kind and an index, into scene objects. The children are
    // sorted into one list per kind in child order, and the index is looked up there, so changing
    // the order of the children would move markers to other items.
    std::vector<std::pair<GameObject*, const CheckFinding*>> marked;
    if (!verdict_) return marked;
    // The checker counts each kind in the order the level holds it, as the scene does.
    std::vector<GameObject*> start, swimmers, coins, rocks, obstacles;
    for (auto* t : sceneRoot_->GetTransform().Children()) {
        GameObject* go = &t->gameObject();
        // Dead objects must not count, or they would shift the indices: if the first of three
        // coins is dead, coin 0 is the second child coin.
        if (!go->IsAlive()) continue;
        // The special components are tested first; what is left with a SavableItem is a rock if it
        // says so and otherwise goes with the coins.
        if (go->GetComponent<StartPointSave>()) start.push_back(go);
        else if (go->GetComponent<CharacterSavableItem>()) swimmers.push_back(go);
        else if (go->GetComponent<MovingObstacleSavableItem>()) obstacles.push_back(go);
        else if (const auto* i = go->GetComponent<SavableItem>()) (i->Item() == Item::Rock ? rocks : coins).push_back(go);
    }
    for (const CheckFinding& f : verdict_->findings) {
        for (const CheckFinding::ItemRef& ref : f.items) {
            const std::vector<GameObject*>* kind = ref.kind == "start"      ? &start
                                                   : ref.kind == "swimmer"  ? &swimmers
                                                   : ref.kind == "coin"     ? &coins
                                                   : ref.kind == "rock"     ? &rocks
                                                   : ref.kind == "obstacle" ? &obstacles
                                                                            : nullptr;
            // Unknown kinds and indices outside the list are passed over: with 3 coins, coin 3
            // gets no marker.
            if (!kind || ref.index < 0 || ref.index >= static_cast<int>(kind->size())) continue;
            GameObject* go = (*kind)[static_cast<std::size_t>(ref.index)];
            // Each object is marked once, with the first finding that names it; later findings on
            // the same object add no second ring or label.
            const bool known = std::any_of(marked.begin(), marked.end(), [go](const auto& m) { return m.first == go; });
            // Points into verdict_'s findings, so the result must be used before verdict_ is
            // replaced.
            if (!known) marked.emplace_back(go, &f);
        }
    }
    return marked;
}

std::vector<GameObject*> EditorScene::MarkedObjects() const {
    std::vector<GameObject*> out;
    for (const auto& [go, finding] : Markers()) out.push_back(go);
    return out;
}

// Handles come from a pool that grows on demand and is reused at each refresh. count is the next
// free entry and is advanced for the caller, so one refresh must pass the same counter to all its
// calls.
void EditorScene::PlaceHandle(std::size_t& count, Vector3 at, float pixels, const std::string& sprite, Color color) {
    if (count == handleImages_.size()) {
        world_->BeginBuild();
        handleImages_.push_back(UiBuilder::MakeImage("Handle", overlayRoot_, Anchor::At(0, 0), {0, 0}, {10, 10}, "Circle", color));
        world_->EndBuild();
    }
    Image* image = handleImages_[count++];
    // The entry may have been switched off by an earlier refresh and may have served as another
    // kind of handle, so visibility, sprite, colour, size and position are all set anew.
    image->gameObject().SetActive(true);
    image->sprite = sprite;
    image->color = color;
    // Converts screen pixels to canvas units, which keeps the handle's size on screen fixed: 22
    // pixels at scale 0.5 are 44 units. The lower bound keeps a scale of zero from dividing.
    const float s = pixels / std::max(Canvas::Scale(), 0.01f);
    auto* rect = image->gameObject().GetComponent<Platform::UI::RectTransform>();
    rect->anchoredPosition = Canvas::ScreenToReference(ScreenOf(at));
    rect->sizeDelta = {s, s};
}

// Works on its own pool in the same way as PlaceHandle, but size goes to the font unchanged,
// without the conversion from pixels.
void EditorScene::PlaceLabel(std::size_t& count, Vector3 at, const std::string& text, Color color, float size) {
    if (count == labels_.size()) {
        world_->BeginBuild();
        labels_.push_back(UiBuilder::Label("Label", overlayRoot_, Anchor::At(0, 0), {0, 0}, {420, 50}, "", 30, color));
        world_->EndBuild();
    }
    Text* t = labels_[count++];
    t->gameObject().SetActive(true);
    t->text = text;
    t->color = color;
    t->fontSize = size;
    t->gameObject().GetComponent<Platform::UI::RectTransform>()->anchoredPosition = Canvas::ScreenToReference(ScreenOf(at));
}

// Redraws everything over the sea from the present state. The counters start at 0, each handle or
// label takes the next pool entry, and whatever lies past the final counts is hidden at the end.
void EditorScene::RefreshOverlay() {
    // Routes, the start disk and the obstacles' rest positions follow their records.
    GameObject* sel = selected_.Get();
    std::size_t handleCount = 0, labelCount = 0;
    auto handle = [&](Vector3 at, float pixels, const std::string& sprite, Color color) { PlaceHandle(handleCount, at, pixels, sprite, color); };
    auto label = [&](Vector3 at, const std::string& text, Color color, float size) { PlaceLabel(labelCount, at, text, color, size); };
    // Pixels per world unit. The orthographic size is half the visible height, so a screen 1920
    // pixels high at size 8 gives 1920 / 16 = 120.
    const float ppu = camera_->ScreenSize().y / (2.0f * camera_->OrthographicSize());

    for (auto* t : sceneRoot_->GetTransform().Children()) {
        GameObject* go = &t->gameObject();
        if (!go->IsAlive()) continue;
        if (auto* handles = go->GetComponent<StartPointHandles>()) {
            if (auto* disk = t->Find("StartDisk")) {
                auto* line = disk->gameObject().GetComponent<Platform::Render::LineRenderer>();
                line->color = handles->diskColor;
                // The stroke is as wide as the radius and runs along a circle of half the radius,
                // so it fills the disk: for radius 2 it is centred at 1 and covers 0 to 2.
                line->width = handles->diskRadius;
                line->SetPositions(DiskPoints(t->Position(), handles->diskRadius * 0.5f));
            }
            const std::string caption = handles->Caption();
            if (!caption.empty()) label(t->Position() + handles->textPositionOffset, caption, handles->textColor, 30);
        } else if (auto* c = go->GetComponent<CharacterSavableItem>()) {
            label(t->Position() + Vector3{0.0f, 0.0f, -0.95f}, Percent(c->waitingPercentage) + " " +
                                                                   Fixed(c->waitingPercentage * maxWaitingDuration_, 1) + "s",
                  Color{1.0f, 1.0f, 1.0f, 0.95f}, 24);
        } else if (auto* o = go->GetComponent<MovingObstacleSavableItem>()) {
            const MovingObstacleSave& s = o->Save();
            const auto [rest, towards] = ObstacleRest(s);
            // The record decides where an obstacle is. Its position is overwritten here at each
            // refresh, so moving the object without changing its MovingObstacleSave has no lasting
            // effect.
            t->SetPosition(rest);
            // When both points coincide there is no direction to face, and the old rotation stays.
            if (Flat(rest, towards) > 1e-4f) t->LookAt(towards);
            // Comes after the boat is placed and turned, because turning the boat also turns this
            // child; its rotation is then reset.
            if (auto* route = t->Find("Route")) {
                auto* line = route->gameObject().GetComponent<Platform::Render::LineRenderer>();
                // The route object sits under the boat; its points are world points.
                route->SetRotation(Platform::Engine::Quaternion::Identity());
                line->SetPositions(RoutePoints(s));
                line->loop = s.type == MovingObstacleType::Circle;
                line->color = IsSelected(go) ? ROUTE_SELECTED : ROUTE;
            }
            // Route handles appear only for a single selected obstacle, so the dots of several
            // routes never mix.
            if (go == sel && selection_.size() <= 1) {
                if (s.type == MovingObstacleType::Linear) {
                    handle(s.linearMovementStartPosition, 22, "Circle", HANDLE_A);
                    handle(s.linearMovementFinishPosition, 22, "Circle", HANDLE_B);
                    handle((s.linearMovementStartPosition + s.linearMovementFinishPosition) * 0.5f, 16, "Circle", HANDLE_MID);
                    label(s.linearMovementStartPosition + Vector3{0.0f, 0.0f, 0.6f}, "A", HANDLE_A, 26);
                    label(s.linearMovementFinishPosition + Vector3{0.0f, 0.0f, 0.6f}, "B", HANDLE_B, 26);
                } else {
                    handle(s.circlarMovementCenter, 18, "Circle", HANDLE_MID);
                    // The rim dot sits on the negative x side: centre x 3 and radius 2 put it at x
                    // 1.
                    handle(s.circlarMovementCenter - Vector3{s.circlarMovementRadius, 0.0f, 0.0f}, 18, "Circle", HANDLE_B);
                }
            }
        }
    }
    // The ring's diameter is a little over twice the pick radius, which leaves the item visible
    // inside: a radius of 0.5 at 120 pixels per unit gives 138 pixels.
    for (GameObject* go : SelectedObjects()) handle(go->GetTransform().Position(), PickRadius(go) * 2.3f * ppu, "Ring", SELECTION);
    // The counters go in by reference, so the markers continue after the handles and labels
    // already placed.
    RefreshMarkers(handleCount, labelCount);

    // The box being dragged on empty sea.
    selectionBox_->gameObject().SetActive(pressing_ && boxSelecting_ && moved_);
    if (pressing_ && boxSelecting_ && moved_) {
        // The first corner is kept as a world point and projected again each time, so it stays on
        // the same spot of the sea when the view moves; the second is the pointer, already in
        // screen pixels.
        const Vector2 a = ScreenOf(pressWorld_), b = Input::PointerPosition();
        const float scale = std::max(Canvas::Scale(), 0.01f);
        auto* rect = selectionBox_->gameObject().GetComponent<Platform::UI::RectTransform>();
        rect->anchoredPosition = Canvas::ScreenToReference((a + b) * 0.5f);
        // Absolute differences allow a drag in any direction: from (100, 300) to (60, 380) at
        // scale 0.5 the box is 80 by 160 units, centred on screen point (80, 340).
        rect->sizeDelta = {std::fabs(b.x - a.x) / scale, std::fabs(b.y - a.y) / scale};
    }

    // The checker's route: green when it wins, orange when it is the closest plan found.
    const bool route = bestRouteShown_ && verdict_ && verdict_->bestRoute.size() >= 2;
    // A line needs two points, so a route with a single point stays hidden even when switched on.
    bestRouteLine_->gameObject().SetActive(route);
    if (route) {
        bestRouteLine_->SetPositions(verdict_->bestRoute);
        bestRouteLine_->color = verdict_->bestRouteWon ? GOOD : HANDLE_A;
        bestRouteLine_->dashed = !verdict_->bestRouteWon;
    }
    // Called with the flag off as well, so the overlay learns that it is to be hidden. The level
    // number it gets counts from 1.
    playerView_->Refresh(*this, playerViewShown_, current_ + 1);

    // Must follow the last handle and label placed. Without it, entries used by the previous
    // refresh but not by this one would stay on screen, such as the A and B dots after deselecting
    // a boat.
    for (std::size_t i = handleCount; i < handleImages_.size(); ++i) handleImages_[i]->gameObject().SetActive(false);
    for (std::size_t i = labelCount; i < labels_.size(); ++i) labels_[i]->gameObject().SetActive(false);
}

void EditorScene::RefreshMarkers(std::size_t& handleCount, std::size_t& labelCount) {
    const float ppu = camera_->ScreenSize().y / (2.0f * camera_->OrthographicSize());
    for (const auto& [go, finding] : Markers()) {
        const Vector3 at = go->GetTransform().Position();
        // Wider than the selection ring, 2.9 against 2.3 pick radii, so both can be seen on an
        // item that is selected and marked.
        PlaceHandle(handleCount, at, PickRadius(go) * 2.9f * ppu, "Ring", MARKER);
        // Above the item, or below it near the top of the sea where the panel would cover it.
        const float above = at.z > GAME_HALF_HEIGHT - 1.6f ? -1.05f : 1.05f;
        PlaceLabel(labelCount, at + Vector3{0.0f, 0.0f, above}, "! " + Short(finding->message), MARKER_TEXT, 25);
    }
}

}  // namespace App::Editor
