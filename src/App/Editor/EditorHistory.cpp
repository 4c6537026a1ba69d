// The undo history (every finished edit is a snapshot of all levels) and the level list:
// going to a level, inserting, moving and deleting one.
#include <algorithm>

#include "App/Editor/EditorScene.h"
#include "App/Editor/EditorSceneParts.h"
#include "Platform/Engine/Journal.h"

namespace App::Editor {

using namespace Parts;
using Kestrel::CoveRun::Level;

// Turns the scene's present state into a snapshot, but only if the levels or current_ differ from
// the snapshot at historyPos_. That early return makes Commit("") a cheap first step for the
// methods below, and it leaves armed_ alone, which the second press in DeleteLevel relies on.
// history_ must already hold an entry.
void EditorScene::Commit(const std::string& what) {
    levels_ = Levels();
    const Snapshot& top = history_[historyPos_];
    if (top.levels == levels_ && top.current == current_) return;
    // Cuts off the snapshots ahead of historyPos_: with 5 snapshots and historyPos_ 2, entries 3
    // and 4 go, so a new edit ends what Redo could reach.
    history_.resize(historyPos_ + 1);
    history_.push_back({levels_, current_});
    if (history_.size() > MAX_HISTORY) history_.erase(history_.begin());
    historyPos_ = history_.size() - 1;
    ++edits_;
    armed_ = Confirm::None;
    if (!what.empty()) SetStatus(what);
    Platform::Engine::Journal::Record("editor_edit", {{"what", what}, {"level", current_}, {"levels", levels_.size()}});
    ScheduleCheck();
    RefreshPanels();
}

void EditorScene::Restore(const Snapshot& snapshot) {
    levels_ = snapshot.levels;
    // A snapshot's index is forced into its own level list: index 4 with 3 levels becomes 2.
    current_ = std::clamp(snapshot.current, 0, static_cast<int>(levels_.size()) - 1);
    LoadLevelIntoScene(levels_[static_cast<std::size_t>(current_)]);
    ++edits_;
    armed_ = Confirm::None;
    ScheduleCheck();
}

void EditorScene::Undo() {
    // Stores a change not yet committed as its own snapshot, so the step back starts from it and
    // Redo can return to it.
    Commit("");
    if (!CanUndo()) return SetStatus("Nothing to undo.");
    --historyPos_;
    Restore(history_[historyPos_]);
    SetStatus("Undone.");
    Platform::Engine::Journal::Record("editor_edit", {{"what", "undo"}, {"level", current_}, {"levels", levels_.size()}});
}

void EditorScene::Redo() {
    // No Commit first: one that found a change would cut off the snapshots Redo moves to.
    if (!CanRedo()) return SetStatus("Nothing to redo.");
    ++historyPos_;
    Restore(history_[historyPos_]);
    SetStatus("Redone.");
    Platform::Engine::Journal::Record("editor_edit", {{"what", "redo"}, {"level", current_}, {"levels", levels_.size()}});
}

std::string EditorScene::LevelName(int index) const { return "level " + std::to_string(index + 1); }

void EditorScene::GoToLevel(int index) {
    Commit("");
    const int count = static_cast<int>(levels_.size());
    // Wraps both ways; the second modulo handles negatives: -1 of 5 levels gives -1, then 4, then
    // 4.
    const int target = ((index % count) + count) % count;
    if (target == current_) return;
    current_ = target;
    // Updates the present snapshot in place, so changing level adds no undo step and the next
    // Commit sees no difference in current_.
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
    // current_ follows the moved level, so the scene keeps showing it without a reload.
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
    // Deleting the last of 3 levels leaves current_ at 2 with 2 levels, so it drops to 1;
    // otherwise the next level slides into the same index.
    current_ = std::min(current_, static_cast<int>(levels_.size()) - 1);
    LoadLevelIntoScene(levels_[static_cast<std::size_t>(current_)]);
    Commit("Deleted " + LevelName(deleted) + "; now editing " + LevelName(current_) + ".");
}

}  // namespace App::Editor
