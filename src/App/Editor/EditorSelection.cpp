// Several items at once: picked by a box dragged on empty sea or by shift-clicks, then moved,
// rotated, deleted, copied, pasted and duplicated together. The inspector shows the last item
// picked; the commands of one item (speed, waiting share) act on that one.
#include <algorithm>
#include <cmath>

#include "App/Editor/EditorScene.h"
#include "App/Editor/EditorSceneParts.h"
#include "Game/Scripts/LevelsSystem/EditorSceneScripts/CharacterSavableItem.h"
#include "Game/Scripts/LevelsSystem/EditorSceneScripts/MovingObstacleSavableItem.h"
#include "Game/Scripts/LevelsSystem/EditorSceneScripts/SavableItem.h"
#include "Game/Scripts/LevelsSystem/EditorSceneScripts/StartPointSave.h"
#include "Platform/Engine/Journal.h"
#include "Platform/Engine/Transform.h"

namespace App::Editor {

using namespace Parts;
using Kestrel::CharacterSavableItem;
using Kestrel::CharacterSave;
using Kestrel::ItemSave;
using Kestrel::MovingObstacleSavableItem;
using Kestrel::SavableItem;
using Kestrel::CoveRun::MovingObstacleSave;
using Kestrel::CoveRun::MovingObstacleType;
using Kestrel::CoveRun::StartPointSave;

namespace {

// The sea points an object occupies: its position, or its route's points.
std::vector<Vector3> PointsOf(const GameObject* go) {
    // An obstacle is measured by its saved route, since its boat stands at only one point of it.
    if (const auto* o = go->GetComponent<MovingObstacleSavableItem>()) return RoutePoints(o->Save());
    return {go->GetTransform().Position()};
}

std::string Items(std::size_t n) { return std::to_string(n) + (n == 1 ? " item" : " items"); }

}  // namespace

// Returns only handles that still lead to a living object, in the order they were picked, so the
// last entry is the latest pick. selection_ itself is not changed.
std::vector<GameObject*> EditorScene::SelectedObjects() const {
    std::vector<GameObject*> out;
    for (const auto& h : selection_) {
        if (GameObject* go = h.Get(); go && go->IsAlive()) out.push_back(go);
    }
    return out;
}

bool EditorScene::IsSelected(const GameObject* go) const {
    return std::any_of(selection_.begin(), selection_.end(), [go](const auto& h) { return h.Get() == go; });
}

// The last object of the list becomes selected_, the one the inspector and the single-item
// commands use, so callers put the main item last and make sure it is not null. An empty list
// clears both.
void EditorScene::SetSelection(std::vector<GameObject*> objects) {
    selection_.clear();
    for (GameObject* go : objects) {
        if (go) selection_.emplace_back(go);
    }
    selected_ = objects.empty() ? nullptr : objects.back();
    Platform::Engine::Journal::Record("editor_selection", {{"count", selection_.size()}});
    RefreshPanels();
}

void EditorScene::Select(GameObject* object) { SetSelection(object ? std::vector<GameObject*>{object} : std::vector<GameObject*>{}); }

// An item added again goes to the end and so becomes selected_. With A, B and C selected, a click
// on B leaves A and C with C as the main item, and a second click gives A, C, B with B as the main
// one.
void EditorScene::ToggleInSelection(GameObject* go) {
    std::vector<GameObject*> now = SelectedObjects();
    const auto it = std::find(now.begin(), now.end(), go);
    if (it != now.end()) now.erase(it);
    else now.push_back(go);
    SetSelection(now);
    SetStatus(Items(now.size()) + " selected. Shift-click adds or removes one; drag one to move them all.");
}

// The two corners may come in any order. An item is taken by its own position, edges included, so
// a route that only crosses the box does not count. With add set, the current selection stays, and
// a selected item inside the box is not switched off.
void EditorScene::SelectInBox(Vector3 a, Vector3 b, bool add) {
    const float x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x), z0 = std::min(a.z, b.z), z1 = std::max(a.z, b.z);
    std::vector<GameObject*> picked = add ? SelectedObjects() : std::vector<GameObject*>{};
    for (auto* t : sceneRoot_->GetTransform().Children()) {
        GameObject* go = &t->gameObject();
        const Vector3 p = t->Position();
        if (!go->IsAlive() || p.x < x0 || p.x > x1 || p.z < z0 || p.z > z1) continue;
        // An object must not be listed twice, or MoveSelectionBy would apply each step to it
        // twice.
        if (std::find(picked.begin(), picked.end(), go) == picked.end()) picked.push_back(go);
    }
    SetSelection(picked);
    SetStatus(picked.empty() ? "The box holds no item." : Items(picked.size()) + " selected: drag one to move them all, R rotates, Del deletes, Ctrl-C copies.");
}

// The start point is among the children and is picked too; deleting and copying leave it out
// themselves.
void EditorScene::SelectAll() {
    std::vector<GameObject*> all;
    for (auto* t : sceneRoot_->GetTransform().Children()) {
        if (t->gameObject().IsAlive()) all.push_back(&t->gameObject());
    }
    SetSelection(all);
    SetStatus(Items(all.size()) + " selected.");
}

// Finds the range of steps that keeps every point of every object on the sea, then applies one
// shared step. If the limit were 5, points at x = 2 and x = 4 would allow -7 to 1, so a step of 3
// would become 1 for both. Nothing is committed here: HandlePointer does that once, when the drag
// ends.
void EditorScene::MoveSelectionBy(Vector3 by) {
    const std::vector<GameObject*> objects = SelectedObjects();
    // The step is cut short at the sea's edge for all of them, so the group keeps its shape.
    float lowX = -1e9f, highX = 1e9f, lowZ = -1e9f, highZ = 1e9f;
    for (GameObject* go : objects) {
        for (const Vector3& p : PointsOf(go)) {
            // Each point narrows the range. If the points spread wider than the sea, the low bound
            // passes the high one; the step on that axis is then zero, because std::clamp needs
            // its bounds in order.
            lowX = std::max(lowX, -SEA_LIMIT_X - p.x);
            highX = std::min(highX, SEA_LIMIT_X - p.x);
            lowZ = std::max(lowZ, -SEA_LIMIT_Z - p.z);
            highZ = std::min(highZ, SEA_LIMIT_Z - p.z);
        }
    }
    by.x = lowX <= highX ? std::clamp(by.x, lowX, highX) : 0.0f;
    by.z = lowZ <= highZ ? std::clamp(by.z, lowZ, highZ) : 0.0f;
    by.y = 0.0f;
    // Kept to hundredths, so repeated steps leave no float dust in the saved numbers.
    auto tidy = [](Vector3 p) { return Vector3{std::round(p.x * 100.0f) / 100.0f, 0.0f, std::round(p.z * 100.0f) / 100.0f}; };
    for (GameObject* go : objects) {
        // Only the obstacle's record is changed, because the boat's place follows from it. Other
        // objects have their transform as their position.
        if (auto* o = go->GetComponent<MovingObstacleSavableItem>()) {
            MovingObstacleSave& s = o->save;
            MoveObstacle(s, by);
            s.linearMovementStartPosition = tidy(s.linearMovementStartPosition);
            s.linearMovementFinishPosition = tidy(s.linearMovementFinishPosition);
            s.circlarMovementCenter = tidy(s.circlarMovementCenter);
        } else {
            go->GetTransform().SetPosition(tidy(go->GetTransform().Position() + by));
        }
    }
}

// Turns the group about the mean of its objects' positions. At least one live object is needed, as
// the sum is divided by their number; RotateSelected calls this only for a selection of more than
// one.
void EditorScene::RotateSelectionAbout(float degrees) {
    const std::vector<GameObject*> objects = SelectedObjects();
    Vector3 centre;
    for (GameObject* go : objects) centre = centre + go->GetTransform().Position();
    // The centre is put on the grid first, so that a quarter turn takes grid points to grid points
    // again.
    centre = Snap(centre * (1.0f / static_cast<float>(objects.size())));
    const float a = degrees * 0.017453292f, c = std::cos(a), sn = std::sin(a);
    // With 90 degrees, a point 2 units along +x from the centre goes to 2 units along +z. Each
    // result is snapped and held on the sea by itself, so distances inside the group may change
    // slightly.
    auto turn = [&](Vector3 p) {
        const Vector3 d = p - centre;
        return Snap(centre + Vector3{d.x * c - d.z * sn, 0.0f, d.x * sn + d.z * c});
    };
    for (GameObject* go : objects) {
        // A circular obstacle takes part here, although RotateSelected refuses it alone: its
        // centre travels round the middle of the group.
        if (auto* o = go->GetComponent<MovingObstacleSavableItem>()) {
            MovingObstacleSave& s = o->save;
            s.linearMovementStartPosition = turn(s.linearMovementStartPosition);
            s.linearMovementFinishPosition = turn(s.linearMovementFinishPosition);
            s.circlarMovementCenter = turn(s.circlarMovementCenter);
            continue;
        }
        go->GetTransform().SetPosition(turn(go->GetTransform().Position()));
        // The start point moves with the group but keeps no rotation.
        if (go->GetComponent<StartPointSave>()) continue;
        if (auto* pose = go->GetComponent<EditorPose>()) {
            // fmod keeps the sign of its first argument, so a negative angle is lifted by a full
            // turn: 10 - 45 = -35 becomes 325. The rounding stops repeated turns from adding up
            // float errors.
            float y = std::fmod(pose->euler.y + degrees, 360.0f);
            if (y < 0.0f) y += 360.0f;
            pose->euler.y = std::round(y * 1000.0f) / 1000.0f;
            go->GetTransform().SetEulerAngles(pose->euler);
        }
    }
    Commit("Turned " + Items(objects.size()) + " by " + Fixed(degrees, 0) + " degrees about their middle.");
}

// The start point is passed over and the rest deleted. SelectedObjects returns its own list, so
// destroying objects does not disturb the loop.
void EditorScene::DeleteSelected() {
    const std::vector<GameObject*> objects = SelectedObjects();
    if (objects.empty()) return SetStatus("Nothing selected: click an object first.");
    std::size_t deleted = 0;
    bool keptStart = false;
    for (GameObject* go : objects) {
        if (go->GetComponent<StartPointSave>()) {
            keptStart = true;
            continue;
        }
        GameObject::Destroy(go);
        ++deleted;
    }
    // Reached when the start point was the only thing selected; nothing has changed, so there is
    // no Commit.
    if (deleted == 0) return SetStatus("Every level has a start point: move it instead (tool 1).");
    // The selection is dropped before the Commit, so that it no longer refers to destroyed
    // objects. A start point that was kept is deselected as well.
    SetSelection({});
    Commit(deleted == 1 && !keptStart ? std::string("Deleted.")
                                      : "Deleted " + Items(deleted) + (keptStart ? "; the start point stays (every level has one)." : "."));
}

// The clip holds save records, not objects, so it outlives the originals and a change of level.
// The level's index is stored with it because Paste shifts copies only on the level they came
// from. skippedStart tells the caller to mention the start point in its message.
EditorScene::Clipboard EditorScene::CopyOfSelection(bool& skippedStart) const {
    Clipboard clip;
    clip.fromLevel = current_;
    skippedStart = false;
    for (GameObject* go : SelectedObjects()) {
        const auto* pose = go->GetComponent<EditorPose>();
        // Rotation and scale come from EditorPose, which holds the exact values that were set; an
        // object without one counts as unrotated and at scale 1.
        const Vector3 euler = pose ? pose->euler : Vector3();
        const Vector3 scale = pose ? pose->scale : Vector3::One();
        const Vector3 at = go->GetTransform().Position();
        if (go->GetComponent<StartPointSave>()) {
            skippedStart = true;
        } else if (const auto* c = go->GetComponent<CharacterSavableItem>()) {
            CharacterSave save(ItemSave(c->item, at, euler, scale), 1);
            save.SetWaitingPercentage(c->waitingPercentage);
            clip.swimmers.push_back(save);
        } else if (const auto* o = go->GetComponent<MovingObstacleSavableItem>()) {
            // An obstacle's record already holds its whole route, so position, rotation and scale
            // are not needed.
            clip.obstacles.push_back(o->Save());
        } else if (const auto* i = go->GetComponent<SavableItem>()) {
            clip.items.push_back(ItemSave(i->Item(), at, euler, scale));
        }
    }
    return clip;
}

void EditorScene::Copy() {
    if (SelectedObjects().empty()) return SetStatus("Nothing selected to copy: click an item or drag a box first.");
    bool skippedStart = false;
    Clipboard clip = CopyOfSelection(skippedStart);
    // The clipboard is replaced only after this test, so a copy that finds nothing to take leaves
    // the earlier contents ready to paste.
    if (clip.Empty()) return SetStatus("The start point is not copied: a level has exactly one.");
    clipboard_ = std::move(clip);
    // Counted from clipboard_, because clip has been moved from by now.
    const std::size_t n = clipboard_.swimmers.size() + clipboard_.obstacles.size() + clipboard_.items.size();
    SetStatus("Copied " + Items(n) + (skippedStart ? " (not the start point)" : "") + ". Ctrl-V pastes, here or on another level.");
}

void EditorScene::Paste() {
    if (clipboard_.Empty()) return SetStatus("Nothing to paste: select items and press Ctrl-C first.");
    // On the level they came from, copies step aside so they do not hide the originals; on
    // another level they land where they were.
    const float step = gridOn_ ? gridStep_ : GRID_COARSE;
    // Each paste on the source level goes one step further, so copies do not stack: with a step of
    // 0.5 the shifts are 0.5, 1.0, 1.5. On another level the counter is not raised.
    const float shift = clipboard_.fromLevel == current_ ? step * static_cast<float>(++clipboard_.pasted) : 0.0f;
    PasteFrom(clipboard_, {shift, 0.0f, -shift}, "Pasted");
}

// Works on a clip of its own, so the contents of the clipboard and its paste count stay as they
// were. The copies become the selection, so duplicating again continues from them, one more step
// along.
void EditorScene::Duplicate() {
    if (SelectedObjects().empty()) return SetStatus("Nothing selected to duplicate: click an item or drag a box first.");
    bool skippedStart = false;
    const Clipboard copy = CopyOfSelection(skippedStart);
    if (copy.Empty()) return SetStatus("The start point is not duplicated: a level has exactly one.");
    const float step = gridOn_ ? gridStep_ : GRID_COARSE;
    PasteFrom(copy, {step, 0.0f, -step}, "Duplicated");
}

// Shared by Paste and Duplicate. The objects are made by the same Add functions that load a level,
// between BeginBuild and EndBuild, and are then selected together so they can be dragged at once.
void EditorScene::PasteFrom(const Clipboard& clip, Vector3 offset, const std::string& what) {
    int outside = 0;
    // Each copy is placed on the sea: a point that would fall outside it is brought to its edge.
    auto place = [&](Vector3 p) {
        const Vector3 moved = p + offset;
        // Tested before snapping, since Snap brings every point onto the sea and the test would
        // then always pass.
        if (!InsideSea(moved)) ++outside;
        return Snap(moved);
    };
    std::vector<GameObject*> made;
    world_->BeginBuild();
    for (const CharacterSave& c : clip.swimmers) {
        CharacterSave save(ItemSave(c.ItemSave().Type(), place(c.ItemSave().Position()), c.ItemSave().Rotation(), c.ItemSave().Scale()), 1);
        save.SetWaitingPercentage(c.WaitingPercentage());
        made.push_back(AddSwimmer(save));
    }
    // Taken by value, because its points are changed before it is added and the clip has to stay
    // as it is for the next paste.
    for (MovingObstacleSave o : clip.obstacles) {
        // An obstacle has three points to place. If the count was 2 and two of them fall outside,
        // it reaches 4 and is brought back to 3; if none does, it stays at 2.
        const int before = outside;
        o.linearMovementStartPosition = place(o.linearMovementStartPosition);
        o.linearMovementFinishPosition = place(o.linearMovementFinishPosition);
        o.circlarMovementCenter = place(o.circlarMovementCenter);
        outside = std::min(outside, before + 1);  // one obstacle counts once
        made.push_back(AddObstacle(o));
    }
    for (const ItemSave& i : clip.items) made.push_back(AddItem(ItemSave(i.Type(), place(i.Position()), i.Rotation(), i.Scale())));
    world_->EndBuild();
    SetSelection(made);
    std::string text = what + " " + Items(made.size()) + ".";
    if (outside > 0) {
        text += " " + std::to_string(outside) + (outside == 1 ? " of them was" : " of them were") +
                " outside the sea and moved to its edge: check where they landed.";
    }
    Commit(text);
}

}  // namespace App::Editor
