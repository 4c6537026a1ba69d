// The editing tools: objects placed from the palette, hit testing and dragging (a moving boat
// drags its whole obstacle, its ends their own handles), and the commands that change one item.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "App/Editor/EditorScene.h"
#include "App/Editor/EditorSceneParts.h"
#include "App/GameTemplates.h"
#include "Game/Scripts/LevelsSystem/EditorSceneScripts/CharacterSavableItem.h"
#include "Game/Scripts/LevelsSystem/EditorSceneScripts/MovingObstacleSavableItem.h"
#include "Game/Scripts/LevelsSystem/EditorSceneScripts/SavableItem.h"
#include "Game/Scripts/LevelsSystem/EditorSceneScripts/StartPointHandles.h"
#include "Game/Scripts/LevelsSystem/EditorSceneScripts/StartPointSave.h"
#include "Platform/Engine/Input.h"
#include "Platform/Engine/Journal.h"
#include "Platform/Engine/ObjectTemplates.h"
#include "Platform/Engine/Transform.h"
#include "Platform/Render/Camera.h"
#include "Platform/Render/LineRenderer.h"

namespace App::Editor {

using namespace Parts;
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
using Platform::Engine::Input;
using Platform::Engine::Vector2;

namespace {

// The radius handle sits on the rim opposite the boat.
Vector3 RadiusHandle(const MovingObstacleSave& s) { return s.circlarMovementCenter - Vector3{s.circlarMovementRadius, 0.0f, 0.0f}; }
// An end handle under the boat takes presses this close to it; the rest of the boat moves the
// whole obstacle.
constexpr float END_UNDER_BOAT_PICK = 0.3f;

}  // namespace

// --- The level's objects -----------------------------------------------------------------------

void EditorScene::ClearScene() {
    // The handles are dropped before the objects they refer to are destroyed. The clipboard is
    // left alone, which lets a copy be pasted on another level.
    selected_ = {};
    selection_.clear();
    startPoint_ = {};
    std::vector<GameObject*> children;
    // The children are gathered into a separate list first, so that destroying them cannot disturb
    // the list being walked.
    for (auto* t : sceneRoot_->GetTransform().Children()) children.push_back(&t->gameObject());
    for (GameObject* go : children) GameObject::Destroy(go);
}

// The new object is remembered in startPoint_, and PlaceNew moves that one instead of adding a
// second, so this is called only when the level has none.
GameObject* EditorScene::AddStartPoint(Vector3 at) {
    GameObject* go = Platform::Engine::ObjectTemplates::Instantiate(START_POINT_TEMPLATE);
    go->SetName("StartPoint");
    go->GetTransform().SetParent(&sceneRoot_->GetTransform(), false);
    go->GetTransform().SetPosition(at);
    go->AddComponent<StartPointSave>();
    go->AddComponent<StartPointHandles>();
    go->AddComponent<EditorPose>();
    GameObject* disk = GameObject::Create("StartDisk", go);
    // Only the look of the line is set here; it has no points yet. Its sorting order of -2 is one
    // below that of the obstacles' routes.
    auto* line = disk->AddComponent<Platform::Render::LineRenderer>();
    line->dashed = false;
    line->loop = true;
    line->sortingOrder = -2;
    startPoint_ = go;
    return go;
}

// The saved scale is kept in EditorPose but not applied to the transform. ScaleSelected treats
// swimmers the same way, so the value is copied and saved without changing what is shown.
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
    // Only rocks and coins have a template. Any other type gets a bare object named after it, so
    // the item still stays in the level and can be moved and copied.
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

// No position is set: the boat's place follows from the record, and HitTest works it out from
// there until the overlay has moved the boat.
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

// Replaces the whole scene with the level's contents. The overlay is refreshed once everything
// exists, because AddObstacle leaves the boats unplaced. It makes no Commit.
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

// --- Placing and dragging ----------------------------------------------------------------------

void EditorScene::SetTool(Tool tool) {
    tool_ = tool;
    SetStatus(tool == Tool::Select ? "Select: click an item, shift-click to add one, drag on empty sea to box several."
                                   : std::string("Click the sea to place: ") + ToolName(tool) + ".");
    RefreshPanels();
}

// With a step of 0.25, 1.37 is 5.48 steps, rounds to 5 and gives 1.25. The limit is applied after
// the rounding, so a point at the sea's edge may lie off the grid, but never outside the sea.
Vector3 EditorScene::Snap(Vector3 p) const {
    const float step = gridOn_ ? gridStep_ : FINE_STEP;
    auto round = [step](float v) {
        // A small negative value such as -0.1 rounds to minus zero; the next line turns it into
        // plain zero.
        const float r = std::round(v / step) * step;
        return std::fabs(r) < step * 0.5f ? 0.0f : r;  // no "-0"
    };
    return ClampToSea({round(p.x), 0.0f, round(p.z)});
}

// Creates the tool's object at the snapped point and returns it so that the same press can drag
// it; Tool::Select gives null. HandlePointer makes the Commit on release, so placing and the drag
// that follows count as one edit.
GameObject* EditorScene::PlaceNew(Tool tool, Vector3 at) {
    at = Snap(at);
    GameObject* go = nullptr;
    world_->BeginBuild();
    switch (tool) {
        case Tool::Select: break;
        case Tool::StartPoint:
            // A level has one start point, so the tool moves the existing one and adds one only
            // when there is none.
            if (startPoint_) {
                startPoint_->GetTransform().SetPosition(at);
                go = startPoint_.Get();
            } else {
                go = AddStartPoint(at);
            }
            break;
        case Tool::Swimmer: go = AddSwimmer(CharacterSave(ItemSave(Item::Character, at, {}, Vector3::One()), 1)); break;
        case Tool::Coin: go = AddItem(ItemSave(Item::Coin, at, {}, Vector3::One())); break;
        case Tool::Rock: go = AddItem(ItemSave(Item::Rock, at, {}, Vector3::One())); break;
        case Tool::Obstacle: {
            MovingObstacleSave save;
            save.type = MovingObstacleType::Linear;
            save.linearMovementStartPosition = at;
            // A route across the sea from where it was placed, towards the middle.
            const float dir = at.x > 0.0f ? -1.0f : 1.0f;
            // Placed at x = 4 the route ends at x = 1, and placed at x = -2 it also ends at x = 1;
            // x = 0 counts as the left side and ends at x = 3. Snap keeps the end on the sea.
            save.linearMovementFinishPosition = Snap(at + Vector3{dir * 3.0f, 0.0f, 0.0f});
            // The circular values are filled in as well, though the route starts out straight.
            // Before snapping, the circle's rim touches the placing point on its +x side, which is
            // where ObstacleRest puts a boat.
            save.circlarMovementCenter = Snap(at - Vector3{1.5f, 0.0f, 0.0f});
            save.circlarMovementRadius = 1.5f;
            go = AddObstacle(save);
            break;
        }
    }
    world_->EndBuild();
    return go;
}

// The handles of the selected obstacle are tried first, so they win over any object lying under
// them. Only then is the nearest body looked for. Other obstacles show no handles here and can be
// hit only as a body.
std::pair<GameObject*, EditorScene::Handle> EditorScene::HitTest(Vector3 at) const {
    if (GameObject* sel = selected_.Get()) {
        if (const auto* o = sel->GetComponent<MovingObstacleSavableItem>()) {
            const MovingObstacleSave& s = o->Save();
            if (s.type == MovingObstacleType::Linear) {
                const Vector3 rest = ObstacleRest(s).first;
                // The boat rests at the start, or at the finish when the route is inverted. The
                // other end is free and gets the full handle radius.
                const bool restIsStart = !s.inverseDirection;
                const Vector3 other = restIsStart ? s.linearMovementFinishPosition : s.linearMovementStartPosition;
                // The order decides on short routes: at a length of 0.5 the middle is just 0.25
                // from either end, so their zones overlap. Trying the free end first means a short
                // route can still be drawn out.
                if (Flat(other, at) < HANDLE_PICK) return {sel, restIsStart ? Handle::RouteFinish : Handle::RouteStart};
                const Vector3 mid = (s.linearMovementStartPosition + s.linearMovementFinishPosition) * 0.5f;
                if (Flat(mid, at) < HANDLE_PICK) return {sel, Handle::RouteMiddle};
                // Comes last and with a small radius, so the boat stays easy to grab: a press 0.2
                // from its centre takes the end, while one 0.5 away goes on to the body test.
                if (Flat(rest, at) < END_UNDER_BOAT_PICK) return {sel, restIsStart ? Handle::RouteStart : Handle::RouteFinish};
            } else {
                // On a circle at the smallest radius of 0.5 this zone overlaps that of the centre,
                // and the rim wins, so the circle can be made larger.
                if (Flat(RadiusHandle(s), at) < HANDLE_PICK) return {sel, Handle::CircleRadius};
                if (Flat(s.circlarMovementCenter, at) < HANDLE_PICK) return {sel, Handle::CircleCentre};
            }
        }
    }
    const auto& children = sceneRoot_->GetTransform().Children();
    GameObject* best = nullptr;
    float bestDistance = 1e9f;
    // Walked from the last child to the first with a strict comparison, so of two objects at the
    // same distance the later child is picked.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        GameObject* go = &(*it)->gameObject();
        if (!go->IsAlive()) continue;
        // A boat is where its record puts it, even before the overlay has moved it there.
        const auto* o = go->GetComponent<MovingObstacleSavableItem>();
        const float d = Flat(o ? ObstacleRest(o->Save()).first : (*it)->Position(), at);
        if (d < PickRadius(go) && d < bestDistance) {
            best = go;
            bestDistance = d;
        }
    }
    return {best, best ? Handle::Body : Handle::None};
}

// Called for each held frame once the press counts as a drag, and again on release. selected_ is
// the grabbed object, and adding grabOffset_ keeps the grabbed point from jumping to the pointer.
void EditorScene::DragTo(Vector3 at) {
    GameObject* go = selected_.Get();
    if (!go) return;
    const Vector3 target = Snap(at + grabOffset_);
    // The whole obstacle and every item of a selection move by the same snapped step.
    if (groupDrag_ || (dragHandle_ == Handle::Body && go->GetComponent<MovingObstacleSavableItem>()) ||
        dragHandle_ == Handle::RouteMiddle || dragHandle_ == Handle::CircleCentre) {
        // The step is measured from the last target, so after the first one it is a whole number
        // of grid steps. A point grabbed at 1.1 on a 0.5 grid first moves by 0.4 to 1.5, then by
        // 0.5 at a time.
        const Vector3 by = target - lastDragWorld_;
        // The target changes only when the pointer reaches the next grid point, so most small
        // movements end here.
        if (Flat(by, {}) < 1e-6f) return;
        // Without a group the selection is this obstacle alone.
        MoveSelectionBy(by);
        lastDragWorld_ = target;
        return;
    }
    if (auto* o = go->GetComponent<MovingObstacleSavableItem>()) {
        MovingObstacleSave& s = o->save;
        // Only the handles that change the route's shape get here; those that move the whole
        // obstacle were dealt with above.
        switch (dragHandle_) {
            case Handle::RouteStart: s.linearMovementStartPosition = target; break;
            case Handle::RouteFinish: s.linearMovementFinishPosition = target; break;
            // The radius follows the pointer's distance from the centre but never falls below
            // MIN_ROUTE: a target 0.2 away still gives 0.5.
            case Handle::CircleRadius: s.circlarMovementRadius = std::max(MIN_ROUTE, Flat(target, s.circlarMovementCenter)); break;
            default: break;
        }
        return;
    }
    go->GetTransform().SetPosition(target);
}

// Carries one press from start to finish across calls: the press picks or places an object, held
// frames drag it, and the release commits. It has to run every frame, as the flags set at the
// press steer the later calls.
void EditorScene::HandlePointer() {
    const Vector2 screen = Input::PointerPosition();
    if (Input::GetPointerDown()) {
        // Cleared first, so that a press on a panel or during a prompt is ignored right through to
        // its release.
        pressing_ = false;
        if (Input::PointerCapturedByUI() || prompt_ != Prompt::None) return;
        pressing_ = true;
        moved_ = false;
        placedThisPress_ = false;
        boxSelecting_ = false;
        groupDrag_ = false;
        const Vector3 at = WorldOf(screen);
        pressWorld_ = at;
        auto [hit, handle] = HitTest(at);
        Platform::Engine::Journal::Record("editor_press", {{"at", {at.x, at.z}}, {"hit", hit ? hit->Name() : ""}, {"handle", static_cast<int>(handle)}});
        // An object under the pointer takes precedence over the placing tool, so clicking an
        // existing item picks it up instead of putting another on top.
        if (!hit && tool_ != Tool::Select) {
            hit = PlaceNew(tool_, at);
            handle = Handle::Body;
            placedThisPress_ = hit != nullptr;
            // A new obstacle's press drags its start, so its route can be laid at once.
            if (hit && hit->GetComponent<MovingObstacleSavableItem>()) handle = Handle::RouteStart;
        }
        if (!hit) {
            // Empty sea: a box selection starts (shift adds to what is selected).
            boxSelecting_ = true;
            return;
        }
        // The toggle finishes the press at once: no drag and no Commit follow. An object just
        // placed with shift held is treated as a normal placing.
        if (shiftHeld_ && !placedThisPress_) {
            ToggleInSelection(hit);
            pressing_ = false;
            return;
        }
        // Pressing one item of a group keeps the group and only makes that item the main one, so
        // the group can be dragged by any of its members. Any other item becomes the whole
        // selection.
        if (!IsSelected(hit) || selection_.size() <= 1) SetSelection({hit});
        else selected_ = hit;
        // Read after the selection is settled, because SetSelection may just have reduced a group
        // to one item.
        groupDrag_ = selection_.size() > 1;
        dragHandle_ = handle;
        // The anchor is the point that is really being dragged: the object's position or, for an
        // obstacle, the point of its record that belongs to the handle.
        Vector3 anchor = hit->GetTransform().Position();
        if (const auto* o = hit->GetComponent<MovingObstacleSavableItem>()) {
            const MovingObstacleSave& s = o->Save();
            switch (dragHandle_) {
                case Handle::RouteStart: anchor = s.linearMovementStartPosition; break;
                case Handle::RouteFinish: anchor = s.linearMovementFinishPosition; break;
                case Handle::RouteMiddle: anchor = (s.linearMovementStartPosition + s.linearMovementFinishPosition) * 0.5f; break;
                case Handle::CircleCentre: anchor = s.circlarMovementCenter; break;
                case Handle::CircleRadius: anchor = RadiusHandle(s); break;
                default: anchor = ObstacleRest(s).first; break;
            }
        }
        // Keeps the grip where it was: an anchor at x = 2 pressed at 2.3 gives -0.3, so moving the
        // pointer to 3.3 aims at 3.0. A new object has no offset and follows the pointer itself.
        grabOffset_ = placedThisPress_ ? Vector3() : anchor - at;
        grabOffset_.y = 0.0f;
        lastDragWorld_ = anchor;  // the first step puts the grabbed point on the grid
        if (placedThisPress_) SetStatus(std::string("Placed a new ") + ToolName(tool_) + ". Drag to move it.");
        RefreshPanels();
        return;
    }
    // A press that was ignored, or ended by a shift-click, has no held frames and no release to
    // handle.
    if (!pressing_) return;
    const Vector3 at = WorldOf(screen);
    if (Input::GetPointer() && !Input::GetPointerUp()) {
        // A shake of less than 0.05 units still counts as a click. Once moved_ is set the test no
        // longer applies, so an item can be dragged back to where it began.
        if (!moved_ && Flat(at, pressWorld_) < 0.05f) return;
        moved_ = true;
        if (!boxSelecting_) DragTo(at);
        return;
    }
    if (!Input::GetPointerUp()) return;
    pressing_ = false;
    if (boxSelecting_) {
        boxSelecting_ = false;
        // The box spans from the press to the release. A plain click on empty sea clears the
        // selection instead, unless shift is held.
        if (moved_) return SelectInBox(pressWorld_, at, shiftHeld_);
        if (!shiftHeld_) SetSelection({});
        return;
    }
    // The release may come at a new position, so the last step is taken before the edit is
    // committed.
    if (moved_) DragTo(at);
    if (!moved_ && !placedThisPress_) {
        // A click on one item of a selection picks it alone.
        if (GameObject* go = selected_.Get(); go && selection_.size() > 1) SetSelection({go});
        return;
    }
    // Past this point something was placed or moved, and the whole press ends in a single Commit.
    GameObject* go = selected_.Get();
    std::string what = placedThisPress_ ? std::string(tool_ == Tool::Obstacle ? "Placed an " : "Placed a ") + ToolName(tool_)
                       : groupDrag_     ? "Moved " + std::to_string(selection_.size()) + " items"
                                        : std::string("Moved");
    if (go && go->GetComponent<MovingObstacleSavableItem>()) {
        const MovingObstacleSave& s = go->GetComponent<MovingObstacleSavableItem>()->Save();
        // Both ends can be dropped on the same grid point. The message then replaces the usual
        // one; the edit is still committed.
        if (s.type == MovingObstacleType::Linear &&
            Vector3::Distance(s.linearMovementStartPosition, s.linearMovementFinishPosition) < 0.00001f) {
            what = "This obstacle has a zero-length route: drag its end B away from its start A, or it cannot be saved";
        }
    }
    Commit(what + ".");
}

// --- One item's commands -----------------------------------------------------------------------

void EditorScene::RotateSelected(float degrees) {
    // A group turns about its common middle, while a single item turns in place or, if it is a
    // straight obstacle, about the middle of its route.
    if (selection_.size() > 1) return RotateSelectionAbout(degrees);
    GameObject* go = selected_.Get();
    if (!go) return SetStatus("Nothing selected: click an object first.");
    if (go->GetComponent<StartPointSave>()) return SetStatus("The start point keeps no rotation.");
    if (auto* o = go->GetComponent<MovingObstacleSavableItem>()) {
        MovingObstacleSave& s = o->save;
        if (s.type == MovingObstacleType::Circle) return SetStatus("A circular route has no direction to rotate.");
        const Vector3 mid = (s.linearMovementStartPosition + s.linearMovementFinishPosition) * 0.5f;
        const float a = degrees * 0.017453292f, c = std::cos(a), sn = std::sin(a);
        // Ends at x = -1 and x = 1 on z = 0, turned by 90 degrees, go to z = -1 and z = 1 at x =
        // 0. Each end is then snapped, so on a coarse grid the length may change a little.
        auto turn = [&](Vector3 p) {
            const Vector3 d = p - mid;
            return Snap(mid + Vector3{d.x * c - d.z * sn, 0.0f, d.x * sn + d.z * c});
        };
        s.linearMovementStartPosition = turn(s.linearMovementStartPosition);
        s.linearMovementFinishPosition = turn(s.linearMovementFinishPosition);
        return Commit("Route turned.");
    }
    // AddSwimmer and AddItem both attach an EditorPose, so the remaining kinds of object have one
    // and it is not tested for null.
    auto* pose = go->GetComponent<EditorPose>();
    float y = std::fmod(pose->euler.y + degrees, 360.0f);
    if (y < 0.0f) y += 360.0f;
    pose->euler.y = std::round(y * 1000.0f) / 1000.0f;
    go->GetTransform().SetEulerAngles(pose->euler);
    Commit("Rotated to " + Fixed(pose->euler.y, 0) + " degrees.");
}

// Acts on selected_ alone, even in a group. What the factor changes depends on the object: a
// circle's radius, a straight route's length, or an item's scale.
void EditorScene::ScaleSelected(float factor) {
    GameObject* go = selected_.Get();
    if (!go) return SetStatus("Nothing selected: click an object first.");
    if (go->GetComponent<StartPointSave>()) return SetStatus("The start point keeps no scale.");
    if (auto* o = go->GetComponent<MovingObstacleSavableItem>()) {
        MovingObstacleSave& s = o->save;
        if (s.type == MovingObstacleType::Circle) {
            // Rounded to hundredths and held between MIN_ROUTE and 5: a radius of 1.5 with a
            // factor of 1.1 gives 1.65.
            s.circlarMovementRadius = std::clamp(std::round(s.circlarMovementRadius * factor * 100.0f) / 100.0f, MIN_ROUTE, 5.0f);
            return Commit("Radius " + Fixed(s.circlarMovementRadius, 2) + ".");
        }
        const Vector3 mid = (s.linearMovementStartPosition + s.linearMovementFinishPosition) * 0.5f;
        // Both ends move away from the middle. On a 0.5 grid, ends at 1 and 4 with a factor of 1.2
        // aim at 0.7 and 4.3 and land on 0.5 and 4.5. The length is therefore measured again for
        // the message.
        s.linearMovementStartPosition = Snap(mid + (s.linearMovementStartPosition - mid) * factor);
        s.linearMovementFinishPosition = Snap(mid + (s.linearMovementFinishPosition - mid) * factor);
        return Commit("Route length " + Fixed(Vector3::Distance(s.linearMovementStartPosition, s.linearMovementFinishPosition), 2) + ".");
    }
    auto* pose = go->GetComponent<EditorPose>();
    // The new scale is worked out from x and written to all three axes, so an item with uneven
    // scale becomes even. The limits are 0.3 and 4: 0.35 times 0.8 would be 0.28 and gives 0.3.
    const float s = std::clamp(pose->scale.x * factor, 0.3f, 4.0f);
    pose->scale = {std::round(s * 1000.0f) / 1000.0f, std::round(s * 1000.0f) / 1000.0f, std::round(s * 1000.0f) / 1000.0f};
    // A swimmer's scale is stored but not shown, as in AddSwimmer.
    if (!go->GetComponent<CharacterSavableItem>()) go->GetTransform().SetLocalScale(pose->scale);
    Commit("Scale " + Fixed(pose->scale.x, 2) + ".");
}

void EditorScene::ChangeWaitingShare(float delta) {
    GameObject* go = selected_.Get();
    auto* c = go ? go->GetComponent<CharacterSavableItem>() : nullptr;
    if (!c) return SetStatus("Select a swimmer to set its waiting time.");
    // Rounding to hundredths keeps repeated small changes on whole percents. The share stays
    // between MIN_WAITING_SHARE and 1.
    const float share = std::clamp(std::round((c->waitingPercentage + delta) * 100.0f) / 100.0f, MIN_WAITING_SHARE, 1.0f);
    c->waitingPercentage = share;
    Commit("Swimmer waits " + Percent(share) + " of " + Fixed(maxWaitingDuration_, 1) + " s = " +
           Fixed(share * maxWaitingDuration_, 1) + " s.");
}

// Belongs to the level, so no selection is needed. Swimmers store only a share of it, so their
// times change along: a share of 0.5 goes from 5 s to 6 s when the full time goes from 10 to 12.
void EditorScene::ChangeMaxWaiting(float delta) {
    maxWaitingDuration_ = std::clamp(std::round((maxWaitingDuration_ + delta) * 10.0f) / 10.0f, 0.5f, 60.0f);
    Commit("Full waiting time " + Fixed(maxWaitingDuration_, 1) + " s.");
}

namespace {
// Passes a null object on as null, so the commands below need one test for both no selection and a
// selection that is not an obstacle.
MovingObstacleSavableItem* ObstacleOf(GameObject* go) { return go ? go->GetComponent<MovingObstacleSavableItem>() : nullptr; }
}  // namespace

void EditorScene::ChangeObstacleSpeed(float delta) {
    auto* o = ObstacleOf(selected_.Get());
    if (!o) return SetStatus("Select an obstacle to set its speed.");
    o->save.movementSpeed = std::clamp(o->save.movementSpeed + delta, 1.0f, 40.0f);
    Commit("Obstacle speed " + Fixed(o->save.movementSpeed, 0) + ".");
}

// The new route is worked out from the one in use and overwrites the values stored for the other
// kind. A straight route running along z therefore comes back along x after two switches.
void EditorScene::ToggleObstacleType() {
    auto* o = ObstacleOf(selected_.Get());
    if (!o) return SetStatus("Select an obstacle to change its route.");
    MovingObstacleSave& s = o->save;
    if (s.type == MovingObstacleType::Linear) {
        s.type = MovingObstacleType::Circle;
        s.circlarMovementCenter = Snap((s.linearMovementStartPosition + s.linearMovementFinishPosition) * 0.5f);
        // Multiplying by 50 and dividing by 100 gives half the length, rounded to hundredths: a
        // route of length 3 becomes a circle of radius 1.5.
        s.circlarMovementRadius = std::max(
            MIN_ROUTE, std::round(Vector3::Distance(s.linearMovementStartPosition, s.linearMovementFinishPosition) * 50.0f) / 100.0f);
    } else {
        s.type = MovingObstacleType::Linear;
        // The straight route follows the circle's diameter along x, so its length is twice the
        // radius before the ends are snapped.
        const Vector3 half{s.circlarMovementRadius, 0.0f, 0.0f};
        s.linearMovementStartPosition = Snap(s.circlarMovementCenter - half);
        s.linearMovementFinishPosition = Snap(s.circlarMovementCenter + half);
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
    // Only the flag changes and the stored points stay. ObstacleRest reads it: on a straight route
    // the boat moves to the other end, on a circle it stays put and heads the other way round.
    o->save.inverseDirection = !o->save.inverseDirection;
    Commit(o->save.inverseDirection ? "The route runs backwards." : "The route runs forwards.");
}

}  // namespace App::Editor
