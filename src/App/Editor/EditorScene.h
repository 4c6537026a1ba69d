// The level editor's scene: the level at hand laid out on the sea with the game's own object
// templates, each object carrying the marker the saving tool reads (StartPointSave,
// CharacterSavableItem, MovingObstacleSavableItem, SavableItem under an EditorSceneController),
// a toolbar, an inspector and a status line, an undo history, the level checker's verdict, and
// saving through LevelFileSession with a recovery file for unsaved work.
//
// It knows nothing of windows: the pointer comes through Platform::Engine::Input (so the UI
// takes it first, as in the game), keys through OnKey, the wheel and the middle button through
// Zoom and PanBy. The window driver (EditorWindow) or a test feeds them and calls Frame; the
// render system draws World().
//
// The definitions are split by what they do:
//   EditorScene.cpp      building the world, the frame, the keys
//   EditorInterface.cpp  panels, overlay on the sea, help, prompts, the player's view
//   EditorTools.cpp      placing, hit testing, dragging, the commands of one item
//   EditorView.cpp       the grid, zoom and pan of the sea
//   EditorSelection.cpp  several items at once: box and shift selection, copy, paste, duplicate
//   EditorHistory.cpp    undo, redo and the level list
//   EditorFile.cpp       the scene as a level, checking, saving, recovery, closing, play-tests
#pragma once

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "App/Editor/LevelCheckRunner.h"
#include "App/Editor/LevelFileSession.h"
#include "App/Editor/RecoveryFile.h"
#include "Game/Scripts/LevelsSystem/Item.h"
#include "Game/Scripts/LevelsSystem/Level.h"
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
class LineRenderer;
}  // namespace Platform::Render
namespace Platform::UI {
class Text;
class Image;
class Button;
}  // namespace Platform::UI

namespace App::Editor {

class PlayerViewOverlay;

enum class Tool { Select, StartPoint, Swimmer, Coin, Rock, Obstacle };

enum class Key {
    Digit0, Digit1, Digit2, Digit3, Digit4, Digit5,
    Delete, Escape, R, Plus, Minus, W, T, L, I, S, BracketLeft, BracketRight,
    Z, Y, P, N, PageUp, PageDown, Up, Down,
    A, B, C, D, G, V, F1, Question, Home, Enter,
    Unknown,  // a key the editor has no use for (`name` says which)
};

struct KeyPress {
    Key key;
    bool shift = false;
    bool ctrl = false;
    std::string name = {};  // the key's name, for the status line
};

struct EditorOptions {
    bool runChecker = true;
    float checkDelaySeconds = 0.4f;  // after the last edit
    int width = 540, height = 960;   // viewport pixels
    double autosaveSeconds = 60.0;   // recovery file while there are unsaved changes; <=0 never
    std::string checkerProgram;      // empty: coverun-levels beside this executable
};

class EditorScene {
public:
    static constexpr float MIN_WAITING_SHARE = 0.05f;
    static constexpr float SEA_LIMIT_X = 5.2f;   // objects stay on the visible sea
    static constexpr float SEA_LIMIT_Z = 9.4f;
    static constexpr float GRID_FINE = 0.25f;    // world units
    static constexpr float GRID_COARSE = 0.5f;

    EditorScene(LevelFileSession session, int levelIndex, EditorOptions options = {});
    ~EditorScene();
    EditorScene(const EditorScene&) = delete;
    EditorScene& operator=(const EditorScene&) = delete;

    // One frame: the queued pointer is applied, the UI routes it, the editing tools take what
    // the UI left, the verdict is polled, the recovery file is written when it is due.
    void Frame(float deltaSeconds);
    void OnKey(const KeyPress& key);
    // Shift and Ctrl as held now (shift-click adds to the selection).
    void SetModifiers(bool shift, bool ctrl);
    // The viewport changed (window resize): the camera and the interface follow.
    void SetViewport(int width, int height);

    Platform::Engine::World& World() { return *world_; }
    Platform::Render::Camera& Camera() const { return *camera_; }
    Platform::Engine::Vector2 ScreenOf(Platform::Engine::Vector3 worldPoint) const;
    Platform::Engine::Vector3 WorldOf(Platform::Engine::Vector2 screen) const;
    // The sea's place on screen (origin pixel, pixels per world unit, zoom), for the journal.
    nlohmann::ordered_json ViewJson() const;

    // --- State --------------------------------------------------------------------------
    // The marked scene as a level record (what a save writes for the level at hand).
    Kestrel::CoveRun::Level SceneLevel() const;
    // Every level in play order, the one at hand as the scene has it.
    std::vector<Kestrel::CoveRun::Level> Levels() const;
    int CurrentIndex() const { return current_; }
    Tool CurrentTool() const { return tool_; }
    void SetTool(Tool tool);
    // The item the inspector shows (the last one picked).
    Platform::Engine::GameObject* Selected() const { return selected_.Get(); }
    // Every selected item, the one the inspector shows among them.
    std::vector<Platform::Engine::GameObject*> SelectedObjects() const;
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
    float GridStep() const { return gridOn_ ? gridStep_ : 0.0f; }
    float ZoomFactor() const { return zoom_; }
    bool HelpShown() const { return helpShown_; }
    bool PlayerViewShown() const { return playerViewShown_; }
    bool BestRouteShown() const { return bestRouteShown_; }
    // The items a checker finding points at, as drawn with markers.
    std::vector<Platform::Engine::GameObject*> MarkedObjects() const;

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
    void SelectAll();
    void Copy();
    void Paste();
    void Duplicate();
    void ToggleGrid();
    void ToggleGridStep();
    // Zooms by `steps` wheel notches (positive: closer) keeping the sea point under `screenAt`.
    void Zoom(float steps, Platform::Engine::Vector2 screenAt);
    void PanBy(Platform::Engine::Vector2 screenDelta);
    void ResetView();
    void ToggleHelp();
    void TogglePlayerView();
    void ToggleBestRoute();
    // Play-test: the level at hand as it stands; the driver plays it and comes back.
    void RequestPlayTest();
    std::optional<Kestrel::CoveRun::Level> TakePlayTestRequest();
    // Called when the play-test ended (its outcome for the status line).
    void PlayTestEnded(const std::string& outcome);

    // --- Closing, signals and recovery --------------------------------------------------
    enum class Prompt { None, Close, Restore };
    Prompt ActivePrompt() const { return prompt_; }
    // The window's close button: true when the editor may close now; with unsaved changes it
    // asks first (save, discard, cancel) and CloseApproved() turns true once answered so.
    bool RequestClose();
    bool CloseApproved() const { return closeApproved_; }
    enum class Answer { Save, Discard, Cancel, Restore };
    void AnswerPrompt(Answer answer);
    // A quit signal: unsaved changes go to the recovery file. The line to print (empty when
    // there was nothing to keep).
    std::string OnQuitSignal(int signal);
    // The same for an end the designer did not choose either (the --seconds limit).
    std::string KeepUnsavedWork(const std::string& why);
    // Writes the recovery file now (false, with a status line, when it could not be written).
    bool WriteRecovery();
    const RecoveryFile& Recovery() const { return recovery_; }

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
    enum class Handle { None, Body, RouteStart, RouteFinish, RouteMiddle, CircleCentre, CircleRadius };
    enum class Confirm { None, Unwinnable, NoSwimmer, Unchecked, DeleteLevel };
    // Copied items: their records, the level they came from and how often they were pasted.
    struct Clipboard {
        std::vector<Kestrel::CharacterSave> swimmers;
        std::vector<Kestrel::CoveRun::MovingObstacleSave> obstacles;
        std::vector<Kestrel::ItemSave> items;
        int fromLevel = -1;
        int pasted = 0;
        bool Empty() const { return swimmers.empty() && obstacles.empty() && items.empty(); }
    };

    // EditorScene.cpp
    void BuildWorld();
    // EditorInterface.cpp
    void BuildInterface();
    void BuildHelp();
    void BuildPrompt();
    void ShowPrompt(Prompt prompt, const std::string& text);
    void RefreshPanels();
    void RefreshMarkers(std::size_t& handleCount, std::size_t& labelCount);
    std::vector<std::pair<Platform::Engine::GameObject*, const CheckFinding*>> Markers() const;
    void PlaceHandle(std::size_t& count, Platform::Engine::Vector3 at, float pixels, const std::string& sprite, Platform::Engine::Color color);
    void PlaceLabel(std::size_t& count, Platform::Engine::Vector3 at, const std::string& text, Platform::Engine::Color color, float size);
    std::string VerdictText() const;
    void SetStatus(std::string text);
    // EditorTools.cpp
    void LoadLevelIntoScene(const Kestrel::CoveRun::Level& level);
    void ClearScene();
    Platform::Engine::GameObject* AddStartPoint(Platform::Engine::Vector3 at);
    Platform::Engine::GameObject* AddSwimmer(const Kestrel::CharacterSave& save);
    Platform::Engine::GameObject* AddItem(const Kestrel::ItemSave& save);
    Platform::Engine::GameObject* AddObstacle(const Kestrel::CoveRun::MovingObstacleSave& save);
    Platform::Engine::GameObject* PlaceNew(Tool tool, Platform::Engine::Vector3 at);
    Platform::Engine::Vector3 Snap(Platform::Engine::Vector3 p) const;
    // The object (and which of its handles) under a world point; the selected object's
    // handles first, then the topmost object.
    std::pair<Platform::Engine::GameObject*, Handle> HitTest(Platform::Engine::Vector3 at) const;
    void DragTo(Platform::Engine::Vector3 at);
    // EditorView.cpp
    void RefreshGrid();
    void ApplyView();
    void CheckSomethingInView();
    // EditorSelection.cpp
    bool IsSelected(const Platform::Engine::GameObject* go) const;
    void SetSelection(std::vector<Platform::Engine::GameObject*> objects);
    void ToggleInSelection(Platform::Engine::GameObject* go);
    void SelectInBox(Platform::Engine::Vector3 a, Platform::Engine::Vector3 b, bool add);
    void MoveSelectionBy(Platform::Engine::Vector3 by);
    void RotateSelectionAbout(float degrees);
    void DeleteSelection();
    Clipboard CopyOfSelection(bool& skippedStart) const;
    void PasteFrom(const Clipboard& clip, Platform::Engine::Vector3 offset, const std::string& what);
    // EditorHistory.cpp
    void Commit(const std::string& what);
    void Restore(const Snapshot& snapshot);
    std::string LevelName(int index) const;
    // EditorFile.cpp
    void ScheduleCheck();
    void PollChecker();
    void Autosave();
    void OfferRecovery();
    void RestoreRecovery();
    std::vector<Kestrel::CoveRun::Level> LevelsWith(const Kestrel::CoveRun::Level& level) const;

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
    std::vector<Platform::Engine::Handle<Platform::Engine::GameObject>> selection_;

    std::vector<Kestrel::CoveRun::Level> levels_;  // the one at hand is stale while edited
    int current_ = 0;
    float maxWaitingDuration_ = Kestrel::CoveRun::Level::DEFAULT_MAX_WAITING_DURATION;
    std::vector<Snapshot> history_;
    std::size_t historyPos_ = 0;

    Tool tool_ = Tool::Select;
    bool shiftHeld_ = false;
    bool ctrlHeld_ = false;
    bool pressing_ = false;
    bool moved_ = false;
    bool placedThisPress_ = false;
    bool boxSelecting_ = false;
    bool groupDrag_ = false;
    Handle dragHandle_ = Handle::None;
    Platform::Engine::Vector3 grabOffset_;
    Platform::Engine::Vector3 pressWorld_;
    Platform::Engine::Vector3 lastDragWorld_;
    Clipboard clipboard_;

    bool gridOn_ = false;
    float gridStep_ = GRID_COARSE;
    float zoom_ = 1.0f;
    Platform::Engine::Vector2 viewCentre_;  // sea (x, z) at the centre of the editing area
    bool helpShown_ = false;
    bool playerViewShown_ = false;
    bool bestRouteShown_ = false;

    LevelCheckRunner checker_;
    std::optional<CheckVerdict> verdict_;
    std::vector<std::pair<Kestrel::CoveRun::Level, CheckVerdict>> verdictCache_;
    double checkDue_ = -1.0;  // wall seconds when the next check starts; <0 none due
    double clock_ = 0.0;

    RecoveryFile recovery_;
    std::optional<RecoveryFile::Found> recoveryFound_;  // offered, not yet answered
    double nextAutosave_ = -1.0;                         // wall seconds; <0 none due
    std::uint64_t edits_ = 0;           // finished edits, undos and redos so far
    std::uint64_t autosavedEdits_ = 0;  // edits_ when the recovery file was last written
    Prompt prompt_ = Prompt::None;
    bool closeApproved_ = false;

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
    Platform::UI::Text* viewText_ = nullptr;
    std::vector<std::pair<Tool, Platform::UI::Image*>> toolButtons_;
    std::vector<Platform::Engine::GameObject*> inspectorButtons_;  // shown when something is selected
    std::vector<Platform::Engine::GameObject*> obstacleButtons_;   // shown for obstacles
    std::vector<Platform::Engine::GameObject*> swimmerButtons_;    // shown for swimmers
    std::vector<Platform::UI::Image*> handleImages_;
    std::vector<Platform::UI::Text*> labels_;
    Platform::UI::Image* selectionBox_ = nullptr;
    Platform::Engine::GameObject* helpPanel_ = nullptr;
    Platform::Engine::GameObject* promptPanel_ = nullptr;
    Platform::UI::Text* promptText_ = nullptr;
    std::vector<std::pair<Prompt, Platform::Engine::GameObject*>> promptButtons_;
    Platform::Render::LineRenderer* gridLines_ = nullptr;
    Platform::Render::LineRenderer* bestRouteLine_ = nullptr;
    std::unique_ptr<PlayerViewOverlay> playerView_;
};

}  // namespace App::Editor
