// The editor's scene: building its world, one frame, and what each key does. The rest of the
// definitions are in the files listed in EditorScene.h.
#include "App/Editor/EditorScene.h"

#include <algorithm>

#include "App/Editor/EditorSceneParts.h"
#include "App/Editor/PlayerViewOverlay.h"
#include "App/GameTemplates.h"
#include "Game/Scripts/LevelsSystem/EditorSceneScripts/EditorSceneController.h"
#include "Platform/Engine/Input.h"
#include "Platform/Engine/Journal.h"
#include "Platform/Engine/Transform.h"
#include "Platform/Physics/PhysicsWorld.h"
#include "Platform/Render/Camera.h"
#include "Platform/Render/LineRenderer.h"
#include "Platform/TemplateCore/TweenManager.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/EventSystem.h"

namespace App::Editor {

using namespace Parts;
using Kestrel::CoveRun::Level;
using Platform::Engine::Input;
using Platform::Engine::Vector2;
using Platform::UI::Canvas;

namespace {

// Runs the editing tools inside the frame: after the UI has routed the pointer, and the
// overlay just before drawing.
class EditorHook : public Platform::Engine::Component {
public:
    // Null until BuildWorld assigns it right after AddComponent, which is why both callbacks test
    // it first.
    EditorScene* scene = nullptr;
    void Update() override {
        if (scene) scene->HandlePointer();
    }
    void LateUpdate() override {
        if (scene) scene->RefreshOverlay();
    }
    std::string TypeName() const override { return "App::Editor::EditorHook"; }
};

// Creates an object that carries a solid line and returns the line without points, so the caller
// supplies the positions. The sorting orders used here are -4 for the grid, -3 for the screen edge
// and 2 for the best route.
Platform::Render::LineRenderer* Line(const std::string& name, Color color, float width, int order) {
    GameObject* go = GameObject::Create(name);
    auto* line = go->AddComponent<Platform::Render::LineRenderer>();
    line->dashed = false;
    line->width = width;
    line->color = color;
    line->sortingOrder = order;
    return line;
}

}  // namespace

// Members initialise in the order the header declares them, so session_ and options_ are ready
// before checker_ and recovery_ read them. Those two must read the members, because the parameters
// have already been moved from.
EditorScene::EditorScene(LevelFileSession session, int levelIndex, EditorOptions options)
    : session_(std::move(session)),
      options_(std::move(options)),
      checker_(options_.checkerProgram.empty() ? LevelCheckRunner::DefaultProgram() : std::filesystem::path(options_.checkerProgram)),
      recovery_(session_.Path()) {
    levels_ = session_.Database().LevelsList();
    // At least one level must exist: with an empty list the clamp below would get an upper bound
    // of -1, which std::clamp does not allow, and there would be no level to load.
    if (levels_.empty()) levels_.push_back(Level());
    // With three levels, a request for 7 opens index 2 and a request for -1 opens index 0.
    current_ = std::clamp(levelIndex, 0, static_cast<int>(levels_.size()) - 1);
    BuildWorld();
    BuildInterface();
    LoadLevelIntoScene(levels_[static_cast<std::size_t>(current_)]);
    // The opened state is entry 0 of the history, so CanUndo() is false until a later entry exists
    // and undoing can go no further back than this.
    history_.push_back({levels_, current_});
    historyPos_ = 0;
    std::string opened = "Editing " + session_.Path().string() + ": " + std::to_string(levels_.size()) + " levels. F1: every key.";
    // Only the latest session note fits the status line; earlier ones are not shown here.
    if (!session_.Notes().empty()) opened += " " + session_.Notes().back();
    SetStatus(opened);
    Platform::Engine::Journal::Record("editor_opened", {{"file", session_.Path().string()},
                                                        {"levels", levels_.size()},
                                                        {"level", current_},
                                                        {"new_file", session_.IsNewFile()},
                                                        {"view", ViewJson()}});
    OfferRecovery();
    ScheduleCheck();
}

// The world is reset while physics_ and tweens_ still exist, because it was given a raw pointer to
// the tween manager. Leaving this to the members' own destruction would take physics_ down before
// world_.
EditorScene::~EditorScene() {
    checker_.Cancel();
    playerView_.reset();
    world_.reset();
    physics_.reset();
    tweens_.reset();
}

void EditorScene::BuildWorld() {
    tweens_ = std::make_unique<Platform::TemplateCore::TweenManager>();
    world_ = std::make_unique<Platform::Engine::World>();
    // The world gets a plain pointer; tweens_ keeps ownership and has to outlive the world.
    world_->AddSystem(tweens_.get());
    physics_ = std::make_unique<Platform::Physics::PhysicsWorld>(*world_);
    Platform::UI::EventSystem::Install(*world_);
    Canvas::SetViewportSize(static_cast<float>(options_.width), static_cast<float>(options_.height));
    RegisterGameTemplates();

    world_->BeginBuild();
    GameObject* cam = GameObject::Create("Main Camera");
    cam->SetTag("MainCamera");
    camera_ = cam->AddComponent<Platform::Render::Camera>();
    viewCentre_ = {0.0f, VIEW_CENTRE_Z};
    camera_->SetScreenSize({static_cast<float>(options_.width), static_cast<float>(options_.height)});
    ApplyView();
    // The player's whole screen, drawn at every zoom.
    auto* edge = Line("PlayerScreenEdge", Color{1.0f, 1.0f, 1.0f, 0.45f}, 0.06f, -3);
    edge->loop = true;
    // Four corners on the y = 0 plane, with z running up the screen; the loop flag supplies the
    // side from the last corner back to the first.
    edge->SetPositions({{-GAME_HALF_WIDTH, 0, GAME_HALF_HEIGHT}, {GAME_HALF_WIDTH, 0, GAME_HALF_HEIGHT},
                        {GAME_HALF_WIDTH, 0, -GAME_HALF_HEIGHT}, {-GAME_HALF_WIDTH, 0, -GAME_HALF_HEIGHT}});
    gridLines_ = Line("Grid", Color{1.0f, 1.0f, 1.0f, 0.14f}, 0.018f, -4);
    bestRouteLine_ = Line("BestRoute", GOOD, 0.1f, 2);

    sceneRoot_ = GameObject::Create("Level Editing Scene");
    sceneRoot_->AddComponent<Kestrel::EditorSceneController>();
    GameObject* hookObject = GameObject::Create("Editor Tools");
    hookObject->AddComponent<EditorHook>()->scene = this;
    world_->EndBuild();
    RefreshGrid();
}

// Ignores a size with no area, keeping the last usable one, and does nothing when the size is
// unchanged. The canvas and the camera are updated together so that interface and sea agree on the
// same pixels.
void EditorScene::SetViewport(int width, int height) {
    if (width <= 0 || height <= 0) return;
    if (width == options_.width && height == options_.height) return;
    options_.width = width;
    options_.height = height;
    Canvas::SetViewportSize(static_cast<float>(width), static_cast<float>(height));
    camera_->SetScreenSize({static_cast<float>(width), static_cast<float>(height)});
}

// Held state for pointer work; OnKey ignores it and uses the flags carried by each KeyPress.
void EditorScene::SetModifiers(bool shift, bool ctrl) {
    shiftHeld_ = shift;
    ctrlHeld_ = ctrl;
}

void EditorScene::Frame(float deltaSeconds) {
    // Wall-clock time is read before the polling steps, since check and autosave deadlines are
    // kept in wall seconds and not in summed deltaSeconds.
    clock_ = WallSeconds();
    PollChecker();
    Autosave();
    // Input has to be advanced before the world runs, because EditorHook handles the pointer
    // inside world_->Frame.
    Input::BeginFrame();
    world_->Frame(deltaSeconds);
}

Vector2 EditorScene::ScreenOf(Vector3 worldPoint) const {
    const Vector3 s = camera_->WorldToScreenPoint(worldPoint);
    return {s.x, s.y};
}

Vector3 EditorScene::WorldOf(Vector2 screen) const { return camera_->ScreenToWorldPoint(screen, 0.0f); }

nlohmann::ordered_json EditorScene::ViewJson() const {
    // Where the sea is on screen, for scripts that point at it: screen = centre + (x, -z) * ppu.
    const Vector2 origin = ScreenOf({0.0f, 0.0f, 0.0f});
    // The scale is the screen distance between two points one unit apart in x: if they land at 270
    // and 318, pixels_per_unit is 48.
    const Vector2 unit = ScreenOf({1.0f, 0.0f, 0.0f});
    return {{"origin", {origin.x, origin.y}}, {"pixels_per_unit", unit.x - origin.x}, {"zoom", zoom_}};
}

// An open prompt takes every key and each of its branches returns, so no edit can happen while a
// question waits. Otherwise the key and its modifiers select one command.
void EditorScene::OnKey(const KeyPress& k) {
    if (prompt_ != Prompt::None) {
        switch (k.key) {
            // Saving answers only the close question; during a restore question S acts like
            // Escape.
            case Key::S: return AnswerPrompt(prompt_ == Prompt::Close ? Answer::Save : Answer::Cancel);
            case Key::D: return AnswerPrompt(Answer::Discard);
            case Key::R:
            case Key::Enter: return prompt_ == Prompt::Restore ? AnswerPrompt(Answer::Restore) : SetStatus("Answer first: S save, D discard, Esc cancel.");
            case Key::Escape: return AnswerPrompt(Answer::Cancel);
            default:
                return SetStatus(prompt_ == Prompt::Close ? "Answer first: S save, D discard, Esc cancel."
                                                          : "Answer first: R restore the unsaved work, D discard it, Esc decide later.");
        }
    }
    // A letter that needs Ctrl says so when pressed alone.
    auto needsCtrl = [&](const char* key, const char* does) {
        SetStatus(std::string(key) + " alone does nothing: Ctrl-" + key + " " + does + ". F1 lists every key.");
    };
    // Each Key has a case and there is no default, so a Key added without one would be ignored
    // without any message.
    switch (k.key) {
        case Key::Digit0: return SetTool(Tool::Select);
        case Key::Escape:
            // Escape works in stages: the first press only closes help, and the next clears the
            // selection and returns to the Select tool.
            if (helpShown_) return ToggleHelp();
            SetSelection({});
            return SetTool(Tool::Select);
        case Key::Digit1: return SetTool(Tool::StartPoint);
        case Key::Digit2: return SetTool(Tool::Swimmer);
        case Key::Digit3: return SetTool(Tool::Coin);
        case Key::Digit4: return SetTool(Tool::Rock);
        case Key::Digit5: return SetTool(Tool::Obstacle);
        case Key::Delete: return k.ctrl ? DeleteLevel() : DeleteSelected();
        case Key::R: return RotateSelected(k.shift ? -15.0f : 15.0f);
        case Key::Plus:
            // Zoom holds the sea point under the given pixel still, so passing the view centre
            // keeps keyboard zoom centred. viewCentre_.y holds a world z, hence its place in the
            // third slot.
            if (k.ctrl) return Zoom(1.0f, ScreenOf({viewCentre_.x, 0.0f, viewCentre_.y}));
            return ScaleSelected(1.1f);
        case Key::Minus:
            if (k.ctrl) return Zoom(-1.0f, ScreenOf({viewCentre_.x, 0.0f, viewCentre_.y}));
            // The reciprocal lets Minus cancel Plus, up to rounding; a factor of 0.9 would leave
            // 0.99 of the size after one of each.
            return ScaleSelected(1.0f / 1.1f);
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
            // Tested before plain Ctrl, otherwise Ctrl-Shift-Z would undo.
            if (k.ctrl && k.shift) return Redo();
            if (k.ctrl) return Undo();
            return needsCtrl("Z", "undoes");
        case Key::Y:
            if (k.ctrl) return Redo();
            return needsCtrl("Y", "redoes");
        case Key::A:
            if (k.ctrl) return SelectAll();
            return needsCtrl("A", "selects every item");
        case Key::C:
            if (k.ctrl) return Copy();
            return needsCtrl("C", "copies the selection");
        case Key::V:
            if (k.ctrl) return Paste();
            return TogglePlayerView();
        case Key::D:
            if (k.ctrl) return Duplicate();
            return needsCtrl("D", "duplicates the selection");
        case Key::G: return k.shift ? ToggleGridStep() : ToggleGrid();
        case Key::B: return ToggleBestRoute();
        case Key::F1:
        case Key::Question: return ToggleHelp();
        case Key::Home: return ResetView();
        case Key::P: return RequestPlayTest();
        case Key::N: return NewLevelAfterCurrent();
        // No range check here: on the first level this passes -1, so GoToLevel has to cope with
        // indexes outside the list.
        case Key::PageUp: return GoToLevel(current_ - 1);
        case Key::PageDown: return GoToLevel(current_ + 1);
        case Key::Up:
            if (k.ctrl) return MoveLevel(-1);
            return needsCtrl("Up", "moves the level earlier in the play order");
        case Key::Down:
            if (k.ctrl) return MoveLevel(1);
            return needsCtrl("Down", "moves the level later in the play order");
        case Key::Enter: return SetStatus("Enter does nothing here: it answers a question when one is asked. F1 lists every key.");
        case Key::Unknown:
            return SetStatus((k.name.empty() ? std::string("That key") : k.name) + " does nothing in the editor. F1 lists every key.");
    }
}

}  // namespace App::Editor
