// The level editor's scene: the level at hand laid out on the sea with the game's own object
// templates, each object carrying the marker the saving tool reads (StartPointSave,
// CharacterSavableItem, MovingObstacleSavableItem, SavableItem under an EditorSceneController),
// a toolbar, an inspector and a status line, an undo history, the level checker's verdict, and
// saving through LevelFileSession.
//
// It knows nothing of windows: the pointer comes through Platform::Engine::Input (so the UI
// takes it first, as in the game) and keys through OnKey. The window driver (EditorWindow) or a
// test feeds both and calls Frame; the render system draws World().
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "App/Editor/LevelCheckRunner.h"
#include "App/Editor/LevelFileSession.h"
#include "LevelsSystem/Item.h"
#include "LevelsSystem/Level.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Math.h"
#include "Platform/Engine/World.h"

namespace Platform::Physics {
class PhysicsWorld;
}
namespace Platform::TemplateCore {
class TweenManager;
}
namespace Platform::Render {
class Camera;
}
namespace Platform::UI {
class Text;
class Image;
class Button;
}  // namespace Platform::UI

namespace App::Editor {

enum class Tool { Select, StartPoint, Swimmer, Coin, Rock, Obstacle };

enum class Key {
    Digit0, Digit1, Digit2, Digit3, Digit4, Digit5,
    Delete, Escape, R, Plus, Minus, W, T, L, I, S, BracketLeft, BracketRight,
    Z, Y, P, N, PageUp, PageDown, Up, Down,
};

struct KeyPress {
    Key key;
    bool shift = false;
    bool ctrl = false;
};

struct EditorOptions {
    bool runChecker = true;
    float checkDelaySeconds = 0.4f;  // after the last edit
    int width = 540, height = 960;   // viewport pixels
};

class EditorScene {
public:
    static constexpr float MIN_WAITING_SHARE = 0.05f;
    static constexpr float SEA_LIMIT_X = 5.2f;   // objects stay on the visible sea
    static constexpr float SEA_LIMIT_Z = 9.4f;

    EditorScene(LevelFileSession session, int levelIndex, EditorOptions options = {});
    ~EditorScene();
    EditorScene(const EditorScene&) = delete;
    EditorScene& operator=(const EditorScene&) = delete;

    // One frame: the queued pointer is applied, the UI routes it, the editing tools take what
    // the UI left, the verdict is polled.
    void Frame(float deltaSeconds);
    void OnKey(KeyPress key);
    // The viewport changed (window resize): the camera and the interface follow.
    void SetViewport(int width, int height);

    Platform::Engine::World& World() { return *world_; }
    Platform::Render::Camera& Camera() const { return *camera_; }
    Platform::Engine::Vector2 ScreenOf(Platform::Engine::Vector3 worldPoint) const;
    Platform::Engine::Vector3 WorldOf(Platform::Engine::Vector2 screen) const;

    // --- State --------------------------------------------------------------------------
    // The marked scene as a level record (what a save writes for the level at hand).
    Kestrel::CoveRun::Level SceneLevel() const;
    // Every level in play order, the one at hand as the scene has it.
    std::vector<Kestrel::CoveRun::Level> Levels() const;
    int CurrentIndex() const { return current_; }
    Tool CurrentTool() const { return tool_; }
    void SetTool(Tool tool);
    Platform::Engine::GameObject* Selected() const { return selected_.Get(); }
    void Select(Platform::Engine::GameObject* object);
    const std::string& Status() const { return status_; }
    bool Dirty() const;
    bool CanUndo() const { return historyPos_ > 0; }
    bool CanRedo() const { return historyPos_ + 1 < history_.size(); }
    // The verdict for the level at hand, once the check is in.
    const std::optional<CheckVerdict>& Verdict() const { return verdict_; }
    bool Checking() const { return checker_.Running() || checkDue_ >= 0.0; }
    const LevelFileSession& Session() const { return session_; }
    float MaxWaitingDuration() const { return maxWaitingDuration_; }

    // --- Commands (keys and buttons) ----------------------------------------------------
    void Undo();
    void Redo();
    void Save();
    void DeleteSelected();
    void RotateSelected(float degrees);
    void ScaleSelected(float factor);
    void ChangeWaitingShare(float delta);
    void ChangeMaxWaiting(float deltaSeconds);
    void ChangeObstacleSpeed(float delta);
    void ToggleObstacleType();
    void ToggleObstacleLooped();
    void ToggleObstacleInverse();
    void GoToLevel(int index);
    void NewLevelAfterCurrent();
    void MoveLevel(int by);
    void DeleteLevel();
    // Play-test: the level at hand as it stands; the driver plays it and comes back.
    void RequestPlayTest();
    std::optional<Kestrel::CoveRun::Level> TakePlayTestRequest();
    // Called when the play-test ended (its outcome for the status line).
    void PlayTestEnded(const std::string& outcome);

    // Waits (stepping frames of 1/60 s) until the check of the level at hand is in; for tests
    // and the screenshot run. False after `maxSeconds` of wall-clock time.
    bool WaitForVerdict(double maxSeconds);

    // The editing tools (called from inside the frame).
    void HandlePointer();
    void RefreshOverlay();

private:
    struct Snapshot {
        std::vector<Kestrel::CoveRun::Level> levels;
        int current = 0;
    };
    enum class Handle { None, Body, RouteStart, RouteFinish, RouteMiddle, CircleCentre };
    enum class Confirm { None, Unwinnable, NoSwimmer, Unchecked, DeleteLevel };

    void BuildWorld();
    void BuildInterface();
    void LoadLevelIntoScene(const Kestrel::CoveRun::Level& level);
    void ClearScene();
    Platform::Engine::GameObject* AddStartPoint(Platform::Engine::Vector3 at);
    Platform::Engine::GameObject* AddSwimmer(const Kestrel::CharacterSave& save);
    Platform::Engine::GameObject* AddItem(const Kestrel::ItemSave& save);
    Platform::Engine::GameObject* AddObstacle(const Kestrel::CoveRun::MovingObstacleSave& save);
    Platform::Engine::GameObject* PlaceNew(Tool tool, Platform::Engine::Vector3 at);

    // The object (and which of its handles) under a world point; the selected object's
    // handles first, then the topmost object.
    std::pair<Platform::Engine::GameObject*, Handle> HitTest(Platform::Engine::Vector3 at) const;
    void DragTo(Platform::Engine::Vector3 at);

    // After every finished edit: the level at hand is taken from the scene into the history.
    void Commit(const std::string& what);
    void Restore(const Snapshot& snapshot);
    void ScheduleCheck();
    void SetStatus(std::string text);
    std::vector<Kestrel::CoveRun::Level> LevelsWith(const Kestrel::CoveRun::Level& level) const;
    std::string LevelName(int index) const;
    std::string VerdictText() const;
    void RefreshPanels();

    LevelFileSession session_;
    EditorOptions options_;
    std::unique_ptr<Platform::TemplateCore::TweenManager> tweens_;
    std::unique_ptr<Platform::Engine::World> world_;
    std::unique_ptr<Platform::Physics::PhysicsWorld> physics_;
    Platform::Render::Camera* camera_ = nullptr;
    Platform::Engine::GameObject* sceneRoot_ = nullptr;     // EditorSceneController
    Platform::Engine::GameObject* overlayRoot_ = nullptr;   // handles and labels
    Platform::Engine::Handle<Platform::Engine::GameObject> startPoint_;
    Platform::Engine::Handle<Platform::Engine::GameObject> selected_;

    std::vector<Kestrel::CoveRun::Level> levels_;  // the one at hand is stale while edited
    int current_ = 0;
    float maxWaitingDuration_ = Kestrel::CoveRun::Level::DEFAULT_MAX_WAITING_DURATION;
    std::vector<Snapshot> history_;
    std::size_t historyPos_ = 0;

    Tool tool_ = Tool::Select;
    bool pressing_ = false;
    bool moved_ = false;
    bool placedThisPress_ = false;
    Handle dragHandle_ = Handle::None;
    Platform::Engine::Vector3 grabOffset_;
    Platform::Engine::Vector3 pressWorld_;

    LevelCheckRunner checker_;
    std::optional<CheckVerdict> verdict_;
    std::vector<std::pair<Kestrel::CoveRun::Level, CheckVerdict>> verdictCache_;
    double checkDue_ = -1.0;  // wall seconds when the next check starts; <0 none due
    double clock_ = 0.0;

    Confirm armed_ = Confirm::None;
    std::optional<Kestrel::CoveRun::Level> playTest_;
    std::string status_;

    // Interface.
    Platform::UI::Text* titleText_ = nullptr;
    Platform::UI::Text* verdictText_ = nullptr;
    Platform::UI::Image* verdictBadge_ = nullptr;
    Platform::UI::Text* inspectorText_ = nullptr;
    Platform::UI::Text* levelText_ = nullptr;
    Platform::UI::Text* statusText_ = nullptr;
    std::vector<std::pair<Tool, Platform::UI::Image*>> toolButtons_;
    std::vector<Platform::Engine::GameObject*> inspectorButtons_;  // shown when something is selected
    std::vector<Platform::Engine::GameObject*> obstacleButtons_;   // shown for obstacles
    std::vector<Platform::Engine::GameObject*> swimmerButtons_;    // shown for swimmers
    std::vector<Platform::UI::Image*> handleImages_;
    std::vector<Platform::UI::Text*> labels_;
};

}  // namespace App::Editor
