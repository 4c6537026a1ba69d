#include "App/Editor/EditorScene.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

#include "App/GameTemplates.h"
#include "Platform/UI/UiBuilder.h"
#include "CharacterBehaviour.h"
#include "LevelsSystem/EditorSceneScripts/CharacterSavableItem.h"
#include "LevelsSystem/EditorSceneScripts/EditorSceneController.h"
#include "LevelsSystem/EditorSceneScripts/MovingObstacleSavableItem.h"
#include "LevelsSystem/EditorSceneScripts/SavableItem.h"
#include "LevelsSystem/EditorSceneScripts/StartPointHandles.h"
#include "LevelsSystem/EditorSceneScripts/StartPointSave.h"
#include "Platform/Engine/Input.h"
#include "Platform/Engine/Log.h"
#include "Platform/Engine/ObjectTemplates.h"
#include "Platform/Engine/Transform.h"
#include "Platform/Physics/PhysicsWorld.h"
#include "Platform/Render/Camera.h"
#include "Platform/Render/LineRenderer.h"
#include "Platform/TemplateCore/TweenManager.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/EventSystem.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/RectTransform.h"
#include "Platform/UI/Text.h"

namespace App::Editor {

namespace UiBuilder = Platform::UI::UiBuilder;

using Kestrel::CharacterSavableItem;
using Kestrel::CharacterSave;
using Kestrel::Item;
using Kestrel::ItemSave;
using Kestrel::MovingObstacleSavableItem;
using Kestrel::SavableItem;
using Kestrel::CoveRun::Level;
using Kestrel::CoveRun::MovingObstacleSave;
using Kestrel::CoveRun::MovingObstacleType;
using Kestrel::CoveRun::StartPointHandles;
using Kestrel::CoveRun::StartPointSave;
using Platform::Engine::Color;
using Platform::Engine::GameObject;
using Platform::Engine::Input;
using Platform::Engine::Log;
using Platform::Engine::Vector2;
using Platform::Engine::Vector3;
using Platform::UI::Canvas;
using Platform::UI::Image;
using Platform::UI::Text;
using UiBuilder::Anchor;

namespace {

// Where the editor keeps the rotation and scale it shows, so a saved value is exactly the one
// set (a rotation read back through a quaternion drifts in the last digits).
class EditorPose : public Platform::Engine::Component {
public:
    Vector3 euler;
    Vector3 scale = Vector3::One();
    std::string TypeName() const override { return "App::Editor::EditorPose"; }
};

// Runs the editing tools inside the frame: after the UI has routed the pointer, and the
// overlay just before drawing.
class EditorHook : public Platform::Engine::Component {
public:
    EditorScene* scene = nullptr;
    void Update() override {
        if (scene) scene->HandlePointer();
    }
    void LateUpdate() override {
        if (scene) scene->RefreshOverlay();
    }
    std::string TypeName() const override { return "App::Editor::EditorHook"; }
};

constexpr float START_PICK = 0.85f;
constexpr float SWIMMER_PICK = 0.65f;
constexpr float COIN_PICK = 0.5f;
constexpr float ROCK_PICK = 0.65f;
constexpr float OBSTACLE_PICK = 0.8f;
constexpr float HANDLE_PICK = 0.45f;
constexpr float MIN_ROUTE = 0.5f;  // a new or dragged route is never shorter than this
constexpr int CIRCLE_SEGMENTS = 48;
constexpr std::size_t MAX_HISTORY = 200;

// The game's camera shows 9.6 world units above and below the centre on a 9:16 screen; the
// editor's panels take the top 12 % and the bottom 21 % of its own screen.
constexpr float GAME_HALF_HEIGHT = 9.6f;
constexpr float GAME_HALF_WIDTH = 9.6f * 9.0f / 16.0f;
constexpr float TOP_SHARE = 0.12f;
constexpr float BOTTOM_SHARE = 0.21f;
constexpr float VIEW_HALF_HEIGHT = GAME_HALF_HEIGHT / (1.0f - TOP_SHARE - BOTTOM_SHARE);
constexpr float VIEW_CENTRE_Z = ((TOP_SHARE + (1.0f - TOP_SHARE - BOTTOM_SHARE) * 0.5f) - 0.5f) * 2.0f * VIEW_HALF_HEIGHT;

const Color PANEL{0.03f, 0.13f, 0.25f, 0.82f};
const Color BUTTON{0.13f, 0.42f, 0.7f, 1.0f};
const Color BUTTON_ON{0.98f, 0.62f, 0.16f, 1.0f};
const Color GOOD{0.3f, 0.85f, 0.45f, 1.0f};
const Color BAD{0.95f, 0.33f, 0.3f, 1.0f};
const Color BUSY{0.98f, 0.78f, 0.3f, 1.0f};
const Color ROUTE{1.0f, 1.0f, 1.0f, 0.8f};
const Color ROUTE_SELECTED{1.0f, 0.75f, 0.3f, 0.95f};
const Color HANDLE_A{1.0f, 0.55f, 0.15f, 1.0f};
const Color HANDLE_B{0.98f, 0.85f, 0.25f, 1.0f};
const Color HANDLE_MID{1.0f, 1.0f, 1.0f, 0.95f};

float Flat(Vector3 a, Vector3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

Vector3 ClampToSea(Vector3 p) {
    return {std::clamp(p.x, -EditorScene::SEA_LIMIT_X, EditorScene::SEA_LIMIT_X), 0.0f,
            std::clamp(p.z, -EditorScene::SEA_LIMIT_Z, EditorScene::SEA_LIMIT_Z)};
}

double WallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string Fixed(float v, int digits) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.*f", digits, static_cast<double>(v));
    return buffer;
}

std::string Percent(float share) { return std::to_string(static_cast<int>(std::lround(share * 100.0f))) + "%"; }

const char* ToolName(Tool tool) {
    switch (tool) {
        case Tool::Select: return "Select";
        case Tool::StartPoint: return "Start";
        case Tool::Swimmer: return "Swimmer";
        case Tool::Coin: return "Coin";
        case Tool::Rock: return "Rock";
        case Tool::Obstacle: return "Obstacle";
    }
    return "";
}

// Where an obstacle sits before its run, and the point it first heads for.
std::pair<Vector3, Vector3> ObstacleRest(const MovingObstacleSave& s) {
    if (s.type == MovingObstacleType::Linear) {
        const Vector3 a = s.inverseDirection ? s.linearMovementFinishPosition : s.linearMovementStartPosition;
        const Vector3 b = s.inverseDirection ? s.linearMovementStartPosition : s.linearMovementFinishPosition;
        return {a, b};
    }
    const Vector3 c = s.circlarMovementCenter;
    const float r = s.circlarMovementRadius;
    const Vector3 first = c + Vector3{r, 0.0f, 0.0f};
    // The route runs towards decreasing angle (or the other way when inverted).
    const Vector3 towards = c + Vector3{r * 0.9f, 0.0f, (s.inverseDirection ? 1.0f : -1.0f) * r * 0.4f};
    return {first, towards};
}

std::vector<Vector3> RoutePoints(const MovingObstacleSave& s) {
    if (s.type == MovingObstacleType::Linear) return {s.linearMovementStartPosition, s.linearMovementFinishPosition};
    std::vector<Vector3> points;
    for (int i = 0; i < CIRCLE_SEGMENTS; ++i) {
        const float a = static_cast<float>(i) / CIRCLE_SEGMENTS * 6.2831853f;
        points.push_back(s.circlarMovementCenter + Vector3{std::cos(a), 0.0f, std::sin(a)} * s.circlarMovementRadius);
    }
    return points;
}

std::vector<Vector3> DiskPoints(Vector3 centre, float radius) {
    std::vector<Vector3> points;
    for (int i = 0; i < CIRCLE_SEGMENTS; ++i) {
        const float a = static_cast<float>(i) / CIRCLE_SEGMENTS * 6.2831853f;
        points.push_back(centre + Vector3{std::cos(a), 0.0f, std::sin(a)} * radius);
    }
    return points;
}

float PickRadius(const GameObject* go) {
    if (go->GetComponent<StartPointSave>()) return START_PICK;
    if (go->GetComponent<CharacterSavableItem>()) return SWIMMER_PICK;
    if (go->GetComponent<MovingObstacleSavableItem>()) return OBSTACLE_PICK;
    if (const auto* item = go->GetComponent<SavableItem>()) {
        const auto* pose = go->GetComponent<EditorPose>();
        const float s = pose ? std::max(std::fabs(pose->scale.x), std::fabs(pose->scale.z)) : 1.0f;
        return (item->Item() == Item::Rock ? ROCK_PICK : COIN_PICK) * std::max(s, 0.5f);
    }
    return 0.5f;
}

}  // namespace

// --- Building --------------------------------------------------------------------------------

EditorScene::EditorScene(LevelFileSession session, int levelIndex, EditorOptions options)
    : session_(std::move(session)), options_(options) {
    levels_ = session_.Database().LevelsList();
    if (levels_.empty()) levels_.push_back(Level());
    current_ = std::clamp(levelIndex, 0, static_cast<int>(levels_.size()) - 1);
    BuildWorld();
    BuildInterface();
    LoadLevelIntoScene(levels_[static_cast<std::size_t>(current_)]);
    history_.push_back({levels_, current_});
    historyPos_ = 0;
    std::string opened = "Editing " + session_.Path().string() + ": " + std::to_string(levels_.size()) + " levels.";
    if (!session_.Notes().empty()) opened += " " + session_.Notes().back();
    SetStatus(opened);
    ScheduleCheck();
}

EditorScene::~EditorScene() {
    checker_.Cancel();
    world_.reset();
    physics_.reset();
    tweens_.reset();
}

void EditorScene::BuildWorld() {
    tweens_ = std::make_unique<Platform::TemplateCore::TweenManager>();
    world_ = std::make_unique<Platform::Engine::World>();
    world_->AddSystem(tweens_.get());
    physics_ = std::make_unique<Platform::Physics::PhysicsWorld>(*world_);
    Platform::UI::EventSystem::Install(*world_);
    Canvas::SetViewportSize(static_cast<float>(options_.width), static_cast<float>(options_.height));
    RegisterGameTemplates();

    world_->BeginBuild();
    GameObject* cam = GameObject::Create("Main Camera");
    cam->SetTag("MainCamera");
    cam->GetTransform().SetPosition({0.0f, 30.0f, 0.0f});
    camera_ = cam->AddComponent<Platform::Render::Camera>();
    // The player's whole screen fits between the panels, with its edge drawn.
    camera_->SetOrthographicSize(VIEW_HALF_HEIGHT);
    cam->GetTransform().SetPosition({0.0f, 30.0f, VIEW_CENTRE_Z});
    camera_->SetScreenSize({static_cast<float>(options_.width), static_cast<float>(options_.height)});
    GameObject* frame = GameObject::Create("PlayerScreenEdge");
    auto* edge = frame->AddComponent<Platform::Render::LineRenderer>();
    edge->dashed = false;
    edge->loop = true;
    edge->width = 0.06f;
    edge->color = Color{1.0f, 1.0f, 1.0f, 0.45f};
    edge->sortingOrder = -3;
    edge->SetPositions({{-GAME_HALF_WIDTH, 0, GAME_HALF_HEIGHT}, {GAME_HALF_WIDTH, 0, GAME_HALF_HEIGHT},
                        {GAME_HALF_WIDTH, 0, -GAME_HALF_HEIGHT}, {-GAME_HALF_WIDTH, 0, -GAME_HALF_HEIGHT}});

    sceneRoot_ = GameObject::Create("Level Editing Scene");
    sceneRoot_->AddComponent<Kestrel::EditorSceneController>();
    GameObject* hookObject = GameObject::Create("Editor Tools");
    hookObject->AddComponent<EditorHook>()->scene = this;
    world_->EndBuild();
}

void EditorScene::SetViewport(int width, int height) {
    if (width <= 0 || height <= 0) return;
    options_.width = width;
    options_.height = height;
    Canvas::SetViewportSize(static_cast<float>(width), static_cast<float>(height));
    camera_->SetScreenSize({static_cast<float>(width), static_cast<float>(height)});
}

void EditorScene::BuildInterface() {
    using namespace UiBuilder;
    world_->BeginBuild();
    // Handles and labels on the sea go under the panels.
    overlayRoot_ = Overlay("EditorHandles", nullptr, 5);
    GameObject* page = Page("EditorInterface", nullptr, 10);

    // Top: title and verdict, then the palette.
    Panel("TopBar", page, Anchor{{0, 1}, {1, 1}}, {0, -115}, {0, 230}, PANEL, "Solid");
    titleText_ = Label("Title", page, Anchor{{0, 1}, {1, 1}}, {-170, -42}, {-380, 64}, "", 36, Color::White());
    titleText_->alignment = Platform::UI::TextAnchor::MiddleLeft;
    verdictBadge_ = MakeImage("VerdictBadge", page, Anchor::At(1, 1), {-190, -42}, {350, 66}, "Pill", BUSY);
    verdictText_ = Label("Verdict", &verdictBadge_->gameObject(), Anchor::Fill(), {0, 2}, {-16, 0}, "", 30, Color::White());

    const Tool tools[] = {Tool::Select, Tool::StartPoint, Tool::Swimmer, Tool::Coin, Tool::Rock, Tool::Obstacle};
    const char* keys[] = {"0", "1", "2", "3", "4", "5"};
    for (int i = 0; i < 6; ++i) {
        const Tool t = tools[i];
        Platform::UI::Button* b = MakeButton(std::string("Tool") + ToolName(t), page, Anchor::At(0, 1),
                                             {95.0f + 178.0f * static_cast<float>(i), -128}, {168, 82}, BUTTON,
                                             std::string(keys[i]) + " " + ToolName(t), [this, t] { SetTool(t); });
        if (auto* caption = b->gameObject().GetTransform().GetChild(0)->gameObject().GetComponent<Text>()) caption->fontSize = 32;
        toolButtons_.push_back({t, b->gameObject().GetComponent<Image>()});
    }
    Text* hint = Label("PaletteHint", page, Anchor{{0, 1}, {1, 1}}, {0, -198}, {-40, 36},
                       "Pick a kind, click the sea to place it; drag to move. Esc: select.", 25, Color{0.8f, 0.9f, 1.0f, 0.9f});
    hint->bold = false;

    // Bottom: inspector, level, actions, status, shortcuts.
    Panel("BottomBar", page, Anchor{{0, 0}, {1, 0}}, {0, 204}, {0, 408}, PANEL, "Solid");
    inspectorText_ = Label("Inspector", page, Anchor{{0, 0}, {1, 0}}, {0, 376}, {-40, 46}, "", 30, Color::White());

    auto small = [&](const std::string& name, Vector2 at, float width, const std::string& caption, std::function<void()> click) {
        Platform::UI::Button* b = MakeButton(name, page, Anchor::At(0, 0), at, {width, 64}, BUTTON, caption, std::move(click));
        if (auto* c = b->gameObject().GetTransform().GetChild(0)->gameObject().GetComponent<Text>()) c->fontSize = 28;
        return &b->gameObject();
    };
    // Inspector row (what the selection allows).
    float x = 80;
    auto row = [&](std::vector<GameObject*>& group, const std::string& name, float width, const std::string& caption,
                   std::function<void()> click) {
        GameObject* go = small(name, {x + width * 0.5f - 65, 314}, width, caption, std::move(click));
        group.push_back(go);
        x += width + 10;
    };
    x = 110;
    row(inspectorButtons_, "RotateLeft", 100, "R-", [this] { RotateSelected(-15.0f); });
    row(inspectorButtons_, "RotateRight", 100, "R+", [this] { RotateSelected(15.0f); });
    row(inspectorButtons_, "ScaleDown", 90, "-", [this] { ScaleSelected(1.0f / 1.1f); });
    row(inspectorButtons_, "ScaleUp", 90, "+", [this] { ScaleSelected(1.1f); });
    row(inspectorButtons_, "DeleteItem", 110, "Del", [this] { DeleteSelected(); });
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
    small("PrevLevel", {790, 240}, 150, "< PgUp", [this] { GoToLevel(current_ - 1); });
    small("NextLevel", {955, 240}, 150, "PgDn >", [this] { GoToLevel(current_ + 1); });

    // Actions.
    const struct {
        const char* name;
        const char* caption;
        std::function<void()> click;
    } actions[] = {
        {"NewLevel", "N New", [this] { NewLevelAfterCurrent(); }},
        {"Undo", "Undo", [this] { Undo(); }},
        {"Redo", "Redo", [this] { Redo(); }},
        {"PlayTest", "P Play", [this] { RequestPlayTest(); }},
        {"SaveLevels", "Save", [this] { Save(); }},
    };
    for (int i = 0; i < 5; ++i) {
        GameObject* go = small(actions[i].name, {120.0f + 210.0f * static_cast<float>(i), 166}, 196, actions[i].caption, actions[i].click);
        if (std::string(actions[i].name) == "SaveLevels") go->GetComponent<Image>()->color = Color{0.2f, 0.65f, 0.35f, 1.0f};
        if (std::string(actions[i].name) == "PlayTest") go->GetComponent<Image>()->color = Color{0.85f, 0.45f, 0.15f, 1.0f};
    }

    statusText_ = Label("Status", page, Anchor{{0, 0}, {1, 0}}, {0, 97}, {-40, 60}, "", 26, Color{1.0f, 0.95f, 0.8f, 1.0f});
    statusText_->wrap = true;
    Text* keys2 = Label("Shortcuts", page, Anchor{{0, 0}, {1, 0}}, {0, 34}, {-30, 60},
                        "Del delete  R rotate  +/- scale  W/Shift-W wait  [ ] full wait  T L I S obstacle\n"
                        "Ctrl-Z/Y undo/redo  Ctrl-S save  P play  PgUp/PgDn  N new  Ctrl-Up/Dn move  Ctrl-Del",
                        21, Color{0.75f, 0.85f, 0.95f, 0.9f});
    keys2->bold = false;
    keys2->wrap = true;
    world_->EndBuild();
    RefreshPanels();
}

void EditorScene::ClearScene() {
    selected_ = {};
    startPoint_ = {};
    std::vector<GameObject*> children;
    for (auto* t : sceneRoot_->GetTransform().Children()) children.push_back(&t->gameObject());
    for (GameObject* go : children) GameObject::Destroy(go);
}

GameObject* EditorScene::AddStartPoint(Vector3 at) {
    GameObject* go = Platform::Engine::ObjectTemplates::Instantiate(START_POINT_TEMPLATE);
    go->SetName("StartPoint");
    go->GetTransform().SetParent(&sceneRoot_->GetTransform(), false);
    go->GetTransform().SetPosition(at);
    go->AddComponent<StartPointSave>();
    go->AddComponent<StartPointHandles>();
    go->AddComponent<EditorPose>();
    GameObject* disk = GameObject::Create("StartDisk", go);
    auto* line = disk->AddComponent<Platform::Render::LineRenderer>();
    line->dashed = false;
    line->loop = true;
    line->sortingOrder = -2;
    startPoint_ = go;
    return go;
}

GameObject* EditorScene::AddSwimmer(const CharacterSave& save) {
    GameObject* go = Platform::Engine::ObjectTemplates::Instantiate(CHARACTER_TEMPLATE);
    go->GetTransform().SetParent(&sceneRoot_->GetTransform(), false);
    go->GetTransform().SetPosition(save.ItemSave().Position());
    auto* pose = go->AddComponent<EditorPose>();
    pose->euler = save.ItemSave().Rotation();
    pose->scale = save.ItemSave().Scale();
    go->GetTransform().SetEulerAngles(pose->euler);
    go->AddComponent<CharacterSavableItem>()->waitingPercentage = save.WaitingPercentage();
    return go;
}

GameObject* EditorScene::AddItem(const ItemSave& save) {
    const std::string name = save.Type() == Item::Rock ? ROCK_TEMPLATE : save.Type() == Item::Coin ? COIN_TEMPLATE : "";
    GameObject* go = name.empty() ? GameObject::Create(Kestrel::ToString(save.Type()))
                                  : Platform::Engine::ObjectTemplates::Instantiate(name);
    go->GetTransform().SetParent(&sceneRoot_->GetTransform(), false);
    go->GetTransform().SetPosition(save.Position());
    auto* pose = go->AddComponent<EditorPose>();
    pose->euler = save.Rotation();
    pose->scale = save.Scale();
    go->GetTransform().SetEulerAngles(pose->euler);
    go->GetTransform().SetLocalScale(pose->scale);
    go->AddComponent<SavableItem>()->item = save.Type();
    return go;
}

GameObject* EditorScene::AddObstacle(const MovingObstacleSave& save) {
    GameObject* go = Platform::Engine::ObjectTemplates::Instantiate(MOVING_OBSTACLE_TEMPLATE);
    go->GetTransform().SetParent(&sceneRoot_->GetTransform(), false);
    go->AddComponent<MovingObstacleSavableItem>()->save = save;
    go->AddComponent<EditorPose>();
    // The route is drawn on its own object so it does not turn with the boat.
    GameObject* route = GameObject::Create("Route", go);
    auto* line = route->AddComponent<Platform::Render::LineRenderer>();
    line->width = 0.12f;
    line->dashed = true;
    line->sortingOrder = -1;
    return go;
}

void EditorScene::LoadLevelIntoScene(const Level& level) {
    ClearScene();
    world_->BeginBuild();
    AddStartPoint(level.StartPoint());
    for (const auto& c : level.CharactersList()) AddSwimmer(c);
    for (const auto& o : level.MovingObstaclesList()) AddObstacle(o);
    for (const auto& i : level.ItemsList()) AddItem(i);
    maxWaitingDuration_ = level.MaxWaitingDuration();
    world_->EndBuild();
    RefreshOverlay();
    RefreshPanels();
}

// --- The marked scene as a level ----------------------------------------------------------------

Level EditorScene::SceneLevel() const {
    Vector3 start;
    std::vector<CharacterSave> characters;
    std::vector<MovingObstacleSave> obstacles;
    std::vector<ItemSave> items;
    for (auto* t : sceneRoot_->GetTransform().Children()) {
        GameObject* go = &t->gameObject();
        if (!go->IsAlive()) continue;
        const auto* pose = go->GetComponent<EditorPose>();
        const Vector3 euler = pose ? pose->euler : Vector3();
        const Vector3 scale = pose ? pose->scale : Vector3::One();
        if (go->GetComponent<StartPointSave>()) {
            start = t->Position();
        } else if (const auto* c = go->GetComponent<CharacterSavableItem>()) {
            CharacterSave save(ItemSave(c->item, t->Position(), euler, scale), 1);
            save.SetWaitingPercentage(c->waitingPercentage);
            characters.push_back(save);
        } else if (const auto* o = go->GetComponent<MovingObstacleSavableItem>()) {
            obstacles.push_back(o->Save());
        } else if (const auto* i = go->GetComponent<SavableItem>()) {
            items.push_back(ItemSave(i->Item(), t->Position(), euler, scale));
        }
    }
    return Level(std::move(items), start, std::move(characters), std::move(obstacles), {}, {}, maxWaitingDuration_);
}

std::vector<Level> EditorScene::LevelsWith(const Level& level) const {
    std::vector<Level> all = levels_;
    all[static_cast<std::size_t>(current_)] = level;
    return all;
}

std::vector<Level> EditorScene::Levels() const { return LevelsWith(SceneLevel()); }

bool EditorScene::Dirty() const {
    return session_.IsNewFile() || Levels() != session_.Database().LevelsList();
}

// --- History ---------------------------------------------------------------------------------

void EditorScene::Commit(const std::string& what) {
    levels_ = Levels();
    const Snapshot& top = history_[historyPos_];
    if (top.levels == levels_ && top.current == current_) return;
    history_.resize(historyPos_ + 1);
    history_.push_back({levels_, current_});
    if (history_.size() > MAX_HISTORY) history_.erase(history_.begin());
    historyPos_ = history_.size() - 1;
    armed_ = Confirm::None;
    if (!what.empty()) SetStatus(what);
    ScheduleCheck();
    RefreshPanels();
}

void EditorScene::Restore(const Snapshot& snapshot) {
    levels_ = snapshot.levels;
    current_ = std::clamp(snapshot.current, 0, static_cast<int>(levels_.size()) - 1);
    LoadLevelIntoScene(levels_[static_cast<std::size_t>(current_)]);
    armed_ = Confirm::None;
    ScheduleCheck();
}

void EditorScene::Undo() {
    Commit("");
    if (!CanUndo()) return SetStatus("Nothing to undo.");
    --historyPos_;
    Restore(history_[historyPos_]);
    SetStatus("Undone.");
}

void EditorScene::Redo() {
    if (!CanRedo()) return SetStatus("Nothing to redo.");
    ++historyPos_;
    Restore(history_[historyPos_]);
    SetStatus("Redone.");
}

// --- Level list ------------------------------------------------------------------------------

std::string EditorScene::LevelName(int index) const { return "level " + std::to_string(index + 1); }

void EditorScene::GoToLevel(int index) {
    Commit("");
    const int count = static_cast<int>(levels_.size());
    const int target = ((index % count) + count) % count;
    if (target == current_) return;
    current_ = target;
    history_[historyPos_].current = current_;
    LoadLevelIntoScene(levels_[static_cast<std::size_t>(current_)]);
    armed_ = Confirm::None;
    SetStatus("Editing " + LevelName(current_) + " of " + std::to_string(count) + ".");
    ScheduleCheck();
}

void EditorScene::NewLevelAfterCurrent() {
    Commit("");
    Level fresh({}, {0.0f, 0.0f, -6.0f}, {}, {}, {}, {}, Level::DEFAULT_MAX_WAITING_DURATION);
    levels_.insert(levels_.begin() + current_ + 1, fresh);
    ++current_;
    LoadLevelIntoScene(fresh);
    Commit("New " + LevelName(current_) + " inserted. Place swimmers (2), coins (3), rocks (4), obstacles (5).");
}

void EditorScene::MoveLevel(int by) {
    Commit("");
    const int target = current_ + by;
    if (target < 0 || target >= static_cast<int>(levels_.size())) return SetStatus("The level is already at that end of the order.");
    std::swap(levels_[static_cast<std::size_t>(current_)], levels_[static_cast<std::size_t>(target)]);
    const int from = current_;
    current_ = target;
    Commit("Moved " + LevelName(from) + " to place " + std::to_string(target + 1) + " in the play order.");
}

void EditorScene::DeleteLevel() {
    Commit("");
    if (levels_.size() <= 1) return SetStatus("The last level cannot be deleted: the game needs at least one.");
    if (armed_ != Confirm::DeleteLevel) {
        armed_ = Confirm::DeleteLevel;
        return SetStatus("Press Ctrl-Del again to delete " + LevelName(current_) + " (Ctrl-Z brings it back).");
    }
    const int deleted = current_;
    levels_.erase(levels_.begin() + current_);
    current_ = std::min(current_, static_cast<int>(levels_.size()) - 1);
    LoadLevelIntoScene(levels_[static_cast<std::size_t>(current_)]);
    Commit("Deleted " + LevelName(deleted) + "; now editing " + LevelName(current_) + ".");
}

// --- Items -----------------------------------------------------------------------------------

void EditorScene::SetTool(Tool tool) {
    tool_ = tool;
    SetStatus(tool == Tool::Select ? "Select: click an object to select it, drag to move it."
                                   : std::string("Click the sea to place: ") + ToolName(tool) + ".");
    RefreshPanels();
}

void EditorScene::Select(GameObject* object) {
    selected_ = object;
    RefreshPanels();
}

GameObject* EditorScene::PlaceNew(Tool tool, Vector3 at) {
    at = ClampToSea(at);
    GameObject* go = nullptr;
    world_->BeginBuild();
    switch (tool) {
        case Tool::Select: break;
        case Tool::StartPoint:
            if (startPoint_) {
                startPoint_->GetTransform().SetPosition(at);
                go = startPoint_.Get();
            } else {
                go = AddStartPoint(at);
            }
            break;
        case Tool::Swimmer: {
            CharacterSave save(ItemSave(Item::Character, at, {}, Vector3::One()), 1);
            go = AddSwimmer(save);
            break;
        }
        case Tool::Coin: go = AddItem(ItemSave(Item::Coin, at, {}, Vector3::One())); break;
        case Tool::Rock: go = AddItem(ItemSave(Item::Rock, at, {}, Vector3::One())); break;
        case Tool::Obstacle: {
            MovingObstacleSave save;
            save.type = MovingObstacleType::Linear;
            save.linearMovementStartPosition = at;
            // A route across the sea from where it was placed, towards the middle.
            const float dir = at.x > 0.0f ? -1.0f : 1.0f;
            save.linearMovementFinishPosition = ClampToSea(at + Vector3{dir * 3.0f, 0.0f, 0.0f});
            save.circlarMovementCenter = at - Vector3{1.5f, 0.0f, 0.0f};
            save.circlarMovementRadius = 1.5f;
            go = AddObstacle(save);
            break;
        }
    }
    world_->EndBuild();
    return go;
}

std::pair<GameObject*, EditorScene::Handle> EditorScene::HitTest(Vector3 at) const {
    if (GameObject* sel = selected_.Get()) {
        if (const auto* o = sel->GetComponent<MovingObstacleSavableItem>()) {
            const MovingObstacleSave& s = o->Save();
            if (s.type == MovingObstacleType::Linear) {
                const Vector3 rest = ObstacleRest(s).first;
                const bool restIsStart = !s.inverseDirection;
                const Vector3 other = restIsStart ? s.linearMovementFinishPosition : s.linearMovementStartPosition;
                if (Flat(other, at) < HANDLE_PICK) return {sel, restIsStart ? Handle::RouteFinish : Handle::RouteStart};
                const Vector3 mid = (s.linearMovementStartPosition + s.linearMovementFinishPosition) * 0.5f;
                if (Flat(mid, at) < HANDLE_PICK) return {sel, Handle::RouteMiddle};
                if (Flat(rest, at) < OBSTACLE_PICK) return {sel, restIsStart ? Handle::RouteStart : Handle::RouteFinish};
            } else {
                if (Flat(s.circlarMovementCenter, at) < HANDLE_PICK) return {sel, Handle::CircleCentre};
            }
        }
    }
    const auto& children = sceneRoot_->GetTransform().Children();
    GameObject* best = nullptr;
    float bestDistance = 1e9f;
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        GameObject* go = &(*it)->gameObject();
        if (!go->IsAlive()) continue;
        const float d = Flat((*it)->Position(), at);
        if (d < PickRadius(go) && d < bestDistance) {
            best = go;
            bestDistance = d;
        }
    }
    if (!best) return {nullptr, Handle::None};
    if (const auto* o = best->GetComponent<MovingObstacleSavableItem>()) {
        const MovingObstacleSave& s = o->Save();
        if (s.type == MovingObstacleType::Linear) return {best, s.inverseDirection ? Handle::RouteFinish : Handle::RouteStart};
    }
    return {best, Handle::Body};
}

void EditorScene::DragTo(Vector3 at) {
    GameObject* go = selected_.Get();
    if (!go) return;
    const Vector3 target = ClampToSea(at + grabOffset_);
    if (auto* o = go->GetComponent<MovingObstacleSavableItem>()) {
        MovingObstacleSave& s = o->save;
        switch (dragHandle_) {
            case Handle::RouteStart: s.linearMovementStartPosition = target; break;
            case Handle::RouteFinish: s.linearMovementFinishPosition = target; break;
            case Handle::RouteMiddle: {
                const Vector3 mid = (s.linearMovementStartPosition + s.linearMovementFinishPosition) * 0.5f;
                const Vector3 by = target - mid;
                s.linearMovementStartPosition = ClampToSea(s.linearMovementStartPosition + by);
                s.linearMovementFinishPosition = ClampToSea(s.linearMovementFinishPosition + by);
                break;
            }
            case Handle::CircleCentre: s.circlarMovementCenter = target; break;
            case Handle::Body:
                // On a circle the boat sits on the rim: dragging it sets the radius.
                s.circlarMovementRadius = std::max(MIN_ROUTE, Flat(target, s.circlarMovementCenter));
                break;
            case Handle::None: break;
        }
        return;
    }
    go->GetTransform().SetPosition(target);
}

void EditorScene::HandlePointer() {
    const Vector2 screen = Input::PointerPosition();
    if (Input::GetPointerDown()) {
        pressing_ = false;
        if (Input::PointerCapturedByUI()) return;
        pressing_ = true;
        moved_ = false;
        placedThisPress_ = false;
        const Vector3 at = WorldOf(screen);
        pressWorld_ = at;
        auto [hit, handle] = HitTest(at);
        if (!hit && tool_ != Tool::Select) {
            hit = PlaceNew(tool_, at);
            handle = Handle::Body;
            placedThisPress_ = hit != nullptr;
            if (hit) {
                if (auto* o = hit->GetComponent<MovingObstacleSavableItem>()) {
                    handle = Handle::RouteStart;
                    (void)o;
                }
            }
        }
        Select(hit);
        dragHandle_ = hit ? handle : Handle::None;
        grabOffset_ = Vector3();
        if (hit && !placedThisPress_) {
            Vector3 anchor = hit->GetTransform().Position();
            if (const auto* o = hit->GetComponent<MovingObstacleSavableItem>()) {
                const MovingObstacleSave& s = o->Save();
                switch (dragHandle_) {
                    case Handle::RouteStart: anchor = s.linearMovementStartPosition; break;
                    case Handle::RouteFinish: anchor = s.linearMovementFinishPosition; break;
                    case Handle::RouteMiddle: anchor = (s.linearMovementStartPosition + s.linearMovementFinishPosition) * 0.5f; break;
                    case Handle::CircleCentre: anchor = s.circlarMovementCenter; break;
                    default: anchor = at; break;
                }
            }
            grabOffset_ = anchor - at;
            grabOffset_.y = 0.0f;
        }
        if (placedThisPress_) SetStatus(std::string("Placed a new ") + ToolName(tool_) + ". Drag to move it.");
        return;
    }
    if (!pressing_) return;
    if (Input::GetPointer() && !Input::GetPointerUp()) {
        const Vector3 at = WorldOf(screen);
        if (!moved_ && Flat(at, pressWorld_) < 0.05f) return;
        moved_ = true;
        DragTo(at);
        return;
    }
    if (Input::GetPointerUp()) {
        pressing_ = false;
        if (moved_) DragTo(WorldOf(screen));
        if (moved_ || placedThisPress_) {
            GameObject* go = selected_.Get();
            std::string what = placedThisPress_ ? std::string("Placed a ") + ToolName(tool_) : std::string("Moved");
            if (go && go->GetComponent<MovingObstacleSavableItem>()) {
                const MovingObstacleSave& s = go->GetComponent<MovingObstacleSavableItem>()->Save();
                if (s.type == MovingObstacleType::Linear &&
                    Vector3::Distance(s.linearMovementStartPosition, s.linearMovementFinishPosition) < 0.00001f) {
                    what = "This obstacle has a zero-length route: drag its end B away from its start A, or it cannot be saved";
                }
            }
            Commit(what + ".");
        }
    }
}

void EditorScene::DeleteSelected() {
    GameObject* go = selected_.Get();
    if (!go) return SetStatus("Nothing selected: click an object first.");
    if (go->GetComponent<StartPointSave>()) return SetStatus("Every level has a start point: move it instead (tool 1).");
    GameObject::Destroy(go);
    selected_ = {};
    Commit("Deleted.");
}

void EditorScene::RotateSelected(float degrees) {
    GameObject* go = selected_.Get();
    if (!go) return SetStatus("Nothing selected: click an object first.");
    if (go->GetComponent<StartPointSave>()) return SetStatus("The start point keeps no rotation.");
    if (auto* o = go->GetComponent<MovingObstacleSavableItem>()) {
        MovingObstacleSave& s = o->save;
        if (s.type == MovingObstacleType::Circle) return SetStatus("A circular route has no direction to rotate.");
        const Vector3 mid = (s.linearMovementStartPosition + s.linearMovementFinishPosition) * 0.5f;
        const float a = degrees * 0.017453292f, c = std::cos(a), sn = std::sin(a);
        auto turn = [&](Vector3 p) {
            const Vector3 d = p - mid;
            return ClampToSea(mid + Vector3{d.x * c - d.z * sn, 0.0f, d.x * sn + d.z * c});
        };
        s.linearMovementStartPosition = turn(s.linearMovementStartPosition);
        s.linearMovementFinishPosition = turn(s.linearMovementFinishPosition);
        return Commit("Route turned.");
    }
    auto* pose = go->GetComponent<EditorPose>();
    float y = std::fmod(pose->euler.y + degrees, 360.0f);
    if (y < 0.0f) y += 360.0f;
    pose->euler.y = std::round(y * 1000.0f) / 1000.0f;
    go->GetTransform().SetEulerAngles(pose->euler);
    Commit("Rotated to " + Fixed(pose->euler.y, 0) + " degrees.");
}

void EditorScene::ScaleSelected(float factor) {
    GameObject* go = selected_.Get();
    if (!go) return SetStatus("Nothing selected: click an object first.");
    if (go->GetComponent<StartPointSave>()) return SetStatus("The start point keeps no scale.");
    if (auto* o = go->GetComponent<MovingObstacleSavableItem>()) {
        MovingObstacleSave& s = o->save;
        if (s.type == MovingObstacleType::Circle) {
            s.circlarMovementRadius = std::clamp(s.circlarMovementRadius * factor, MIN_ROUTE, 5.0f);
            return Commit("Radius " + Fixed(s.circlarMovementRadius, 2) + ".");
        }
        const Vector3 mid = (s.linearMovementStartPosition + s.linearMovementFinishPosition) * 0.5f;
        s.linearMovementStartPosition = ClampToSea(mid + (s.linearMovementStartPosition - mid) * factor);
        s.linearMovementFinishPosition = ClampToSea(mid + (s.linearMovementFinishPosition - mid) * factor);
        return Commit("Route length " + Fixed(Vector3::Distance(s.linearMovementStartPosition, s.linearMovementFinishPosition), 2) + ".");
    }
    auto* pose = go->GetComponent<EditorPose>();
    const float s = std::clamp(pose->scale.x * factor, 0.3f, 4.0f);
    pose->scale = {std::round(s * 1000.0f) / 1000.0f, std::round(s * 1000.0f) / 1000.0f, std::round(s * 1000.0f) / 1000.0f};
    if (!go->GetComponent<CharacterSavableItem>()) go->GetTransform().SetLocalScale(pose->scale);
    Commit("Scale " + Fixed(pose->scale.x, 2) + ".");
}

void EditorScene::ChangeWaitingShare(float delta) {
    GameObject* go = selected_.Get();
    auto* c = go ? go->GetComponent<CharacterSavableItem>() : nullptr;
    if (!c) return SetStatus("Select a swimmer to set its waiting time.");
    const float share = std::clamp(std::round((c->waitingPercentage + delta) * 100.0f) / 100.0f, MIN_WAITING_SHARE, 1.0f);
    c->waitingPercentage = share;
    Commit("Swimmer waits " + Percent(share) + " of " + Fixed(maxWaitingDuration_, 1) + " s = " +
           Fixed(share * maxWaitingDuration_, 1) + " s.");
}

void EditorScene::ChangeMaxWaiting(float delta) {
    maxWaitingDuration_ = std::clamp(std::round((maxWaitingDuration_ + delta) * 10.0f) / 10.0f, 0.5f, 60.0f);
    Commit("Full waiting time " + Fixed(maxWaitingDuration_, 1) + " s.");
}

namespace {
MovingObstacleSavableItem* ObstacleOf(GameObject* go) { return go ? go->GetComponent<MovingObstacleSavableItem>() : nullptr; }
}  // namespace

void EditorScene::ChangeObstacleSpeed(float delta) {
    auto* o = ObstacleOf(selected_.Get());
    if (!o) return SetStatus("Select an obstacle to set its speed.");
    o->save.movementSpeed = std::clamp(o->save.movementSpeed + delta, 1.0f, 40.0f);
    Commit("Obstacle speed " + Fixed(o->save.movementSpeed, 0) + ".");
}

void EditorScene::ToggleObstacleType() {
    auto* o = ObstacleOf(selected_.Get());
    if (!o) return SetStatus("Select an obstacle to change its route.");
    MovingObstacleSave& s = o->save;
    if (s.type == MovingObstacleType::Linear) {
        s.type = MovingObstacleType::Circle;
        const Vector3 mid = (s.linearMovementStartPosition + s.linearMovementFinishPosition) * 0.5f;
        s.circlarMovementCenter = mid;
        s.circlarMovementRadius = std::max(MIN_ROUTE, Vector3::Distance(s.linearMovementStartPosition, s.linearMovementFinishPosition) * 0.5f);
    } else {
        s.type = MovingObstacleType::Linear;
        const Vector3 half{s.circlarMovementRadius, 0.0f, 0.0f};
        s.linearMovementStartPosition = ClampToSea(s.circlarMovementCenter - half);
        s.linearMovementFinishPosition = ClampToSea(s.circlarMovementCenter + half);
    }
    Commit(s.type == MovingObstacleType::Circle ? "Circular route." : "Straight route.");
}

void EditorScene::ToggleObstacleLooped() {
    auto* o = ObstacleOf(selected_.Get());
    if (!o) return SetStatus("Select an obstacle first.");
    o->save.loopedMovement = !o->save.loopedMovement;
    Commit(o->save.loopedMovement ? "The obstacle repeats its route." : "The obstacle stops at its route's end.");
}

void EditorScene::ToggleObstacleInverse() {
    auto* o = ObstacleOf(selected_.Get());
    if (!o) return SetStatus("Select an obstacle first.");
    o->save.inverseDirection = !o->save.inverseDirection;
    Commit(o->save.inverseDirection ? "The route runs backwards." : "The route runs forwards.");
}

// --- Checks and saving -------------------------------------------------------------------------

void EditorScene::ScheduleCheck() {
    checker_.Cancel();
    verdict_.reset();
    const Level level = SceneLevel();
    for (const auto& [checked, verdict] : verdictCache_) {
        if (checked == level) {
            verdict_ = verdict;
            checkDue_ = -1.0;
            RefreshPanels();
            return;
        }
    }
    checkDue_ = options_.runChecker ? clock_ + options_.checkDelaySeconds : -1.0;
    RefreshPanels();
}

std::string EditorScene::VerdictText() const {
    if (!options_.runChecker) return "Not checked";
    if (!verdict_) return "Checking...";
    if (!verdict_->problems.empty()) return "Rules broken";
    if (!verdict_->finished) return "Check failed";
    if (!verdict_->winnable) return "Cannot be won";
    return "Winnable: " + std::to_string(verdict_->bestStars) + (verdict_->bestStars == 1 ? " star" : " stars");
}

bool EditorScene::WaitForVerdict(double maxSeconds) {
    const double until = WallSeconds() + maxSeconds;
    while (WallSeconds() < until) {
        if (verdict_ || !options_.runChecker) return verdict_.has_value();
        Frame(1.0f / 60.0f);
        if (checker_.Running()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return verdict_.has_value();
}

void EditorScene::Save() {
    Commit("");
    const std::vector<Level> all = levels_;
    // A zero-length straight route is refused by the game's loader: say where it is.
    for (std::size_t l = 0; l < all.size(); ++l) {
        const auto& obstacles = all[l].MovingObstaclesList();
        for (std::size_t i = 0; i < obstacles.size(); ++i) {
            const MovingObstacleSave& s = obstacles[i];
            if (s.type == MovingObstacleType::Linear &&
                !(Vector3::Distance(s.linearMovementStartPosition, s.linearMovementFinishPosition) > 0.00001f)) {
                return SetStatus("Not saved: " + LevelName(static_cast<int>(l)) + ", obstacle " + std::to_string(i + 1) +
                                 " has a zero-length route. Drag its end point away from its start.");
            }
        }
    }
    const Level& here = all[static_cast<std::size_t>(current_)];
    if (here.CharactersList().empty() && armed_ != Confirm::NoSwimmer) {
        armed_ = Confirm::NoSwimmer;
        return SetStatus("Warning: " + LevelName(current_) + " has no swimmer, so it can never be won. Save again to save it anyway.");
    }
    if (armed_ != Confirm::NoSwimmer && options_.runChecker) {
        if (!verdict_ && armed_ != Confirm::Unchecked) {
            armed_ = Confirm::Unchecked;
            return SetStatus("The check of " + LevelName(current_) + " is still running. Save again to save without its verdict.");
        }
        if (verdict_ && (!verdict_->winnable || !verdict_->problems.empty()) && armed_ != Confirm::Unwinnable) {
            armed_ = Confirm::Unwinnable;
            const std::string why = !verdict_->problems.empty() ? verdict_->problems.front()
                                                                : "no route the checker tried won it (" +
                                                                      std::to_string(verdict_->plansTried) + " tried)";
            return SetStatus("Warning: " + LevelName(current_) + " cannot be won: " + why + ". Save again to save it anyway.");
        }
    }
    Kestrel::CoveRun::LevelsDatabase database(all, session_.Database().Items());
    const LevelFileSession::SaveResult result = session_.Save(database);
    armed_ = Confirm::None;
    SetStatus(result.message);
    RefreshPanels();
}

void EditorScene::RequestPlayTest() {
    Commit("");
    const Level level = levels_[static_cast<std::size_t>(current_)];
    if (level.CharactersList().empty()) SetStatus("Play-test: this level has no swimmer yet, so it cannot be won.");
    playTest_ = level;
}

std::optional<Level> EditorScene::TakePlayTestRequest() {
    std::optional<Level> out = std::move(playTest_);
    playTest_.reset();
    return out;
}

void EditorScene::PlayTestEnded(const std::string& outcome) {
    // The layout is what it was: the scene was left alone while the game played.
    SetStatus("Play-test of " + LevelName(current_) + ": " + outcome);
    Log::Info("[Level Editor] " + status_);
}

// --- Frame, keys, overlay -----------------------------------------------------------------------

void EditorScene::Frame(float deltaSeconds) {
    clock_ = WallSeconds();
    if (checkDue_ >= 0.0 && clock_ >= checkDue_ && !checker_.Running()) {
        checkDue_ = -1.0;
        checker_.Start(SceneLevel(), current_);
    }
    if (auto verdict = checker_.Poll()) {
        verdict_ = *verdict;
        verdictCache_.push_back({SceneLevel(), *verdict});
        if (verdictCache_.size() > 64) verdictCache_.erase(verdictCache_.begin());
        RefreshPanels();
    }
    Input::BeginFrame();
    world_->Frame(deltaSeconds);
}

void EditorScene::OnKey(KeyPress k) {
    // Keys act on what the pointer left: an edit in progress is finished first.
    switch (k.key) {
        case Key::Digit0: return SetTool(Tool::Select);
        case Key::Escape: Select(nullptr); return SetTool(Tool::Select);
        case Key::Digit1: return SetTool(Tool::StartPoint);
        case Key::Digit2: return SetTool(Tool::Swimmer);
        case Key::Digit3: return SetTool(Tool::Coin);
        case Key::Digit4: return SetTool(Tool::Rock);
        case Key::Digit5: return SetTool(Tool::Obstacle);
        case Key::Delete: return k.ctrl ? DeleteLevel() : DeleteSelected();
        case Key::R: return RotateSelected(k.shift ? -15.0f : 15.0f);
        case Key::Plus: return ScaleSelected(1.1f);
        case Key::Minus: return ScaleSelected(1.0f / 1.1f);
        case Key::W: return ChangeWaitingShare(k.shift ? -0.05f : 0.05f);
        case Key::BracketLeft: return ChangeMaxWaiting(-0.5f);
        case Key::BracketRight: return ChangeMaxWaiting(0.5f);
        case Key::T: return ToggleObstacleType();
        case Key::L: return ToggleObstacleLooped();
        case Key::I: return ToggleObstacleInverse();
        case Key::S:
            if (k.ctrl) return Save();
            return ChangeObstacleSpeed(k.shift ? -1.0f : 1.0f);
        case Key::Z:
            if (k.ctrl && k.shift) return Redo();
            if (k.ctrl) return Undo();
            return;
        case Key::Y:
            if (k.ctrl) return Redo();
            return;
        case Key::P: return RequestPlayTest();
        case Key::N: return NewLevelAfterCurrent();
        case Key::PageUp: return GoToLevel(current_ - 1);
        case Key::PageDown: return GoToLevel(current_ + 1);
        case Key::Up:
            if (k.ctrl) return MoveLevel(-1);
            return;
        case Key::Down:
            if (k.ctrl) return MoveLevel(1);
            return;
    }
}

Vector2 EditorScene::ScreenOf(Vector3 worldPoint) const {
    const Vector3 s = camera_->WorldToScreenPoint(worldPoint);
    return {s.x, s.y};
}

Vector3 EditorScene::WorldOf(Vector2 screen) const { return camera_->ScreenToWorldPoint(screen, 0.0f); }

void EditorScene::SetStatus(std::string text) {
    status_ = std::move(text);
    if (statusText_) statusText_->text = status_;
}

void EditorScene::RefreshPanels() {
    if (!titleText_) return;
    const bool dirty = Dirty();
    titleText_->text = "Level " + std::to_string(current_ + 1) + " / " + std::to_string(levels_.size()) + "   " +
                       session_.Path().filename().string() + (dirty ? "  (unsaved)" : "");
    verdictText_->text = VerdictText();
    Color badge = BUSY;
    if (!options_.runChecker) badge = Color{0.4f, 0.5f, 0.6f, 1.0f};
    else if (verdict_) badge = verdict_->finished && verdict_->winnable && verdict_->problems.empty() ? GOOD : BAD;
    verdictBadge_->color = badge;
    for (auto& [t, image] : toolButtons_) image->color = t == tool_ ? BUTTON_ON : BUTTON;

    GameObject* sel = selected_.Get();
    const auto* swimmer = sel ? sel->GetComponent<CharacterSavableItem>() : nullptr;
    const auto* obstacle = sel ? sel->GetComponent<MovingObstacleSavableItem>() : nullptr;
    const bool isStart = sel && sel->GetComponent<StartPointSave>();
    for (GameObject* go : inspectorButtons_) go->SetActive(sel != nullptr && !isStart);
    for (GameObject* go : swimmerButtons_) go->SetActive(swimmer != nullptr);
    for (GameObject* go : obstacleButtons_) go->SetActive(obstacle != nullptr);

    std::string inspector = "Nothing selected";
    if (isStart) {
        inspector = "Start point: the boat starts here";
    } else if (swimmer) {
        inspector = "Swimmer: waits " + Percent(swimmer->waitingPercentage) + " = " +
                    Fixed(swimmer->waitingPercentage * maxWaitingDuration_, 1) + " s";
    } else if (obstacle) {
        const MovingObstacleSave& s = obstacle->Save();
        inspector = std::string("Obstacle: ") + (s.type == MovingObstacleType::Linear ? "straight" : "circle") + ", speed " +
                    Fixed(s.movementSpeed, 0) + (s.loopedMovement ? ", loops" : ", once") + (s.inverseDirection ? ", reversed" : "");
    } else if (sel) {
        const auto* item = sel->GetComponent<SavableItem>();
        const auto* pose = sel->GetComponent<EditorPose>();
        inspector = (item ? Kestrel::ToString(item->Item()) : std::string("Item")) + ": " + Fixed(pose ? pose->euler.y : 0.0f, 0) +
                    " deg, scale " + Fixed(pose ? pose->scale.x : 1.0f, 2);
    }
    inspectorText_->text = inspector;
    levelText_->text = "Full wait " + Fixed(maxWaitingDuration_, 1) + " s";
}

void EditorScene::RefreshOverlay() {
    // Routes, the start disk and the obstacles' rest positions follow their records.
    GameObject* sel = selected_.Get();
    std::size_t handleCount = 0, labelCount = 0;
    auto handle = [&](Vector3 at, float pixels, const std::string& sprite, Color color) {
        if (handleCount == handleImages_.size()) {
            world_->BeginBuild();
            handleImages_.push_back(UiBuilder::MakeImage("Handle", overlayRoot_, Anchor::At(0, 0), {0, 0}, {10, 10}, "Circle", color));
            world_->EndBuild();
        }
        Image* image = handleImages_[handleCount++];
        image->gameObject().SetActive(true);
        image->sprite = sprite;
        image->color = color;
        const float s = pixels / std::max(Canvas::Scale(), 0.01f);
        auto* rect = image->gameObject().GetComponent<Platform::UI::RectTransform>();
        rect->anchoredPosition = Canvas::ScreenToReference(ScreenOf(at));
        rect->sizeDelta = {s, s};
    };
    auto label = [&](Vector3 at, const std::string& text, Color color, float size) {
        if (labelCount == labels_.size()) {
            world_->BeginBuild();
            labels_.push_back(UiBuilder::Label("Label", overlayRoot_, Anchor::At(0, 0), {0, 0}, {300, 50}, "", 30, color));
            world_->EndBuild();
        }
        Text* t = labels_[labelCount++];
        t->gameObject().SetActive(true);
        t->text = text;
        t->color = color;
        t->fontSize = size;
        t->gameObject().GetComponent<Platform::UI::RectTransform>()->anchoredPosition = Canvas::ScreenToReference(ScreenOf(at));
    };
    const float ppu = camera_->ScreenSize().y / (2.0f * VIEW_HALF_HEIGHT);

    for (auto* t : sceneRoot_->GetTransform().Children()) {
        GameObject* go = &t->gameObject();
        if (!go->IsAlive()) continue;
        if (auto* handles = go->GetComponent<StartPointHandles>()) {
            if (auto* disk = t->Find("StartDisk")) {
                auto* line = disk->gameObject().GetComponent<Platform::Render::LineRenderer>();
                line->color = handles->diskColor;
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
            t->SetPosition(rest);
            if (Flat(rest, towards) > 1e-4f) t->LookAt(towards);
            if (auto* route = t->Find("Route")) {
                auto* line = route->gameObject().GetComponent<Platform::Render::LineRenderer>();
                // The route object sits under the boat; its points are world points.
                route->SetRotation(Platform::Engine::Quaternion::Identity());
                line->SetPositions(RoutePoints(s));
                line->loop = s.type == MovingObstacleType::Circle;
                line->color = go == sel ? ROUTE_SELECTED : ROUTE;
            }
            if (go == sel) {
                if (s.type == MovingObstacleType::Linear) {
                    handle(s.linearMovementStartPosition, 22, "Circle", HANDLE_A);
                    handle(s.linearMovementFinishPosition, 22, "Circle", HANDLE_B);
                    handle((s.linearMovementStartPosition + s.linearMovementFinishPosition) * 0.5f, 16, "Circle", HANDLE_MID);
                    label(s.linearMovementStartPosition + Vector3{0.0f, 0.0f, 0.6f}, "A", HANDLE_A, 26);
                    label(s.linearMovementFinishPosition + Vector3{0.0f, 0.0f, 0.6f}, "B", HANDLE_B, 26);
                } else {
                    handle(s.circlarMovementCenter, 18, "Circle", HANDLE_MID);
                }
            }
        }
    }
    if (sel) handle(sel->GetTransform().Position(), PickRadius(sel) * 2.3f * ppu, "Ring", Color{1.0f, 0.85f, 0.3f, 0.95f});
    for (std::size_t i = handleCount; i < handleImages_.size(); ++i) handleImages_[i]->gameObject().SetActive(false);
    for (std::size_t i = labelCount; i < labels_.size(); ++i) labels_[i]->gameObject().SetActive(false);
}

}  // namespace App::Editor
