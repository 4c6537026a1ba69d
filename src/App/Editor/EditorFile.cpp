// The scene as level records, the checker's verdict, saving, the recovery file (autosave,
// signals, the offer to restore at the next start), closing with unsaved changes, and
// play-test requests. Each of these leaves a line in the journal.
#include <csignal>
#include <thread>

#include "App/Editor/EditorScene.h"
#include "App/Editor/EditorSceneParts.h"
#include "Game/Scripts/LevelsSystem/EditorSceneScripts/CharacterSavableItem.h"
#include "Game/Scripts/LevelsSystem/EditorSceneScripts/MovingObstacleSavableItem.h"
#include "Game/Scripts/LevelsSystem/EditorSceneScripts/SavableItem.h"
#include "Game/Scripts/LevelsSystem/EditorSceneScripts/StartPointSave.h"
#include "Platform/Engine/Journal.h"
#include "Platform/Engine/Log.h"
#include "Platform/Engine/Transform.h"

namespace App::Editor {

using namespace Parts;
using Kestrel::CharacterSavableItem;
using Kestrel::CharacterSave;
using Kestrel::ItemSave;
using Kestrel::MovingObstacleSavableItem;
using Kestrel::SavableItem;
using Kestrel::CoveRun::Level;
using Kestrel::CoveRun::MovingObstacleSave;
using Kestrel::CoveRun::MovingObstacleType;
using Kestrel::CoveRun::StartPointSave;
using Platform::Engine::Journal;
using Platform::Engine::Log;

// --- The marked scene as a level ----------------------------------------------------------------

Level EditorScene::SceneLevel() const {
    // Stays at the default vector when the scene holds no start point; if it held several, the
    // last child would win.
    Vector3 start;
    std::vector<CharacterSave> characters;
    std::vector<MovingObstacleSave> obstacles;
    std::vector<ItemSave> items;
    for (auto* t : sceneRoot_->GetTransform().Children()) {
        GameObject* go = &t->gameObject();
        // A dead object can still be among the children; counting it would bring a deleted item
        // back into the level.
        if (!go->IsAlive()) continue;
        // Rotation and scale are read from the EditorPose, not from the transform; an object
        // without one counts as unrotated and at scale one. The position does come from the
        // transform.
        const auto* pose = go->GetComponent<EditorPose>();
        const Vector3 euler = pose ? pose->euler : Vector3();
        const Vector3 scale = pose ? pose->scale : Vector3::One();
        // The first matching component decides, so an object carrying several of these is still
        // stored only once.
        if (go->GetComponent<StartPointSave>()) {
            start = t->Position();
        } else if (const auto* c = go->GetComponent<CharacterSavableItem>()) {
            CharacterSave save(ItemSave(c->item, t->Position(), euler, scale), 1);
            save.SetWaitingPercentage(c->waitingPercentage);
            characters.push_back(save);
        } else if (const auto* o = go->GetComponent<MovingObstacleSavableItem>()) {
            // An obstacle builds its own record, so the pose read above plays no part in it.
            obstacles.push_back(o->Save());
        } else if (const auto* i = go->GetComponent<SavableItem>()) {
            items.push_back(ItemSave(i->Item(), t->Position(), euler, scale));
        }
    }
    return Level(std::move(items), start, std::move(characters), std::move(obstacles), {}, {}, maxWaitingDuration_);
}

// Works on a copy and leaves levels_ alone, so asking for the present state never commits it.
// current_ must be a valid index.
std::vector<Level> EditorScene::LevelsWith(const Level& level) const {
    std::vector<Level> all = levels_;
    all[static_cast<std::size_t>(current_)] = level;
    return all;
}

std::vector<Level> EditorScene::Levels() const { return LevelsWith(SceneLevel()); }

// Compares content, not an edit count, so undoing back to the saved state makes the scene
// unchanged again. A new file counts as unsaved whatever it holds. Each call rebuilds and compares
// all levels.
bool EditorScene::Dirty() const { return session_.IsNewFile() || Levels() != session_.Database().LevelsList(); }

// --- The checker -------------------------------------------------------------------------------

void EditorScene::ScheduleCheck() {
    // A check under way was started for the scene before this change, so it is cancelled and its
    // verdict dropped before anything else.
    checker_.Cancel();
    verdict_.reset();
    const Level level = SceneLevel();
    // Levels are matched by value, so undoing to a layout checked before gets its verdict back at
    // once, without a new run.
    for (const auto& [checked, verdict] : verdictCache_) {
        if (checked == level) {
            verdict_ = verdict;
            checkDue_ = -1.0;
            RefreshPanels();
            return;
        }
    }
    // Each call pushes the start back: with a delay of 0.5, a change at clock 10.0 sets 10.5, and
    // another at 10.3 moves it to 10.8. A negative time means no check is due.
    checkDue_ = options_.runChecker ? clock_ + options_.checkDelaySeconds : -1.0;
    RefreshPanels();
}

void EditorScene::PollChecker() {
    // If the checker is still busy, checkDue_ keeps its value and the start is tried again on the
    // next poll.
    if (checkDue_ >= 0.0 && clock_ >= checkDue_ && !checker_.Running()) {
        checkDue_ = -1.0;
        checker_.Start(SceneLevel(), current_);
    }
    auto verdict = checker_.Poll();
    if (!verdict) return;
    verdict_ = *verdict;
    // The verdict is stored with the scene as it is now, not with the level handed to Start. The
    // two agree only as long as every change to the scene goes through ScheduleCheck, which
    // cancels the running check.
    verdictCache_.push_back({SceneLevel(), *verdict});
    // The 65th entry pushes out the oldest, which bounds both the memory and the linear search in
    // ScheduleCheck.
    if (verdictCache_.size() > 64) verdictCache_.erase(verdictCache_.begin());
    nlohmann::ordered_json findings = nlohmann::ordered_json::array();
    for (const CheckFinding& f : verdict->findings) findings.push_back({{"rule", f.rule}, {"items", f.items.size()}});
    Journal::Record("editor_verdict", {{"level", current_},
                                       {"finished", verdict->finished},
                                       {"winnable", verdict->winnable},
                                       {"stars", verdict->bestStars},
                                       {"problems", verdict->problems},
                                       {"findings", findings},
                                       {"difficulty", verdict->difficulty ? nlohmann::ordered_json(*verdict->difficulty) : nullptr}});
    RefreshPanels();
}

// Runs frames itself, because a scheduled check is started and collected by polling, not by
// waiting. The limit is wall time, so a slow check cannot hold the caller much longer than
// maxSeconds; zero or less returns without running a frame.
bool EditorScene::WaitForVerdict(double maxSeconds) {
    const double until = WallSeconds() + maxSeconds;
    while (WallSeconds() < until) {
        // With the checker switched off no verdict will come, so this returns at once instead of
        // using up the whole limit.
        if (verdict_ || !options_.runChecker) return verdict_.has_value();
        Frame(1.0f / 60.0f);
        // Sleeps only while a check is running; during the delay before it, frames follow each
        // other without a pause.
        if (checker_.Running()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return verdict_.has_value();
}

// --- Saving ------------------------------------------------------------------------------------

void EditorScene::Save() {
    // Must come first: the copy below is taken from levels_, not from the scene.
    Commit("");
    const std::vector<Level> all = levels_;
    // A zero-length straight route is refused by the game's loader: say where it is.
    for (std::size_t l = 0; l < all.size(); ++l) {
        // The whole database is written at once, so a bad route in a level that is not on screen
        // blocks the save too. No second attempt gets past this, unlike the warnings further down.
        const auto& obstacles = all[l].MovingObstaclesList();
        for (std::size_t i = 0; i < obstacles.size(); ++i) {
            const MovingObstacleSave& s = obstacles[i];
            // Written as "not greater" so that a NaN distance is refused as well.
            if (s.type == MovingObstacleType::Linear &&
                !(Vector3::Distance(s.linearMovementStartPosition, s.linearMovementFinishPosition) > 0.00001f)) {
                return SetStatus("Not saved: " + LevelName(static_cast<int>(l)) + ", obstacle " + std::to_string(i + 1) +
                                 " has a zero-length route. Drag its end point away from its start.");
            }
        }
    }
    const Level& here = all[static_cast<std::size_t>(current_)];
    // armed_ remembers which warning was given last. The first save arms it and stops; a second
    // one finds it armed and goes on.
    if (here.CharactersList().empty() && armed_ != Confirm::NoSwimmer) {
        armed_ = Confirm::NoSwimmer;
        return SetStatus("Warning: " + LevelName(current_) + " has no swimmer, so it can never be won. Save again to save it anyway.");
    }
    // Someone who has accepted a level without a swimmer has accepted that it cannot be won, so
    // the checker's warnings are skipped.
    if (armed_ != Confirm::NoSwimmer && options_.runChecker) {
        // One confirmation covers a check that is still running or could not run at all.
        const bool unchecked = !verdict_ || !verdict_->finished;
        if (unchecked && armed_ != Confirm::Unchecked && armed_ != Confirm::Unwinnable) {
            armed_ = Confirm::Unchecked;
            // Reads the first problem without a test, so a verdict that did not finish must carry
            // at least one.
            return SetStatus(!verdict_ ? "The check of " + LevelName(current_) + " is still running. Save again to save without its verdict."
                                       : "Warning: " + LevelName(current_) + " was not checked: " + verdict_->problems.front() +
                                             ". Save again to save it anyway.");
        }
        // Having accepted an unchecked level does not cover a bad verdict that arrives later. If
        // the first save warns that the check is running and the verdict then says the level
        // cannot be won, the second save warns again and the third one writes.
        if (!unchecked && (!verdict_->winnable || !verdict_->problems.empty()) && armed_ != Confirm::Unwinnable) {
            armed_ = Confirm::Unwinnable;
            const std::string why = !verdict_->problems.empty() ? verdict_->problems.front()
                                                                : "no route the checker tried won it (" +
                                                                      std::to_string(verdict_->plansTried) + " tried)";
            return SetStatus("Warning: " + LevelName(current_) + " cannot be won: " + why + ". Save again to save it anyway.");
        }
    }
    // The item list is passed on as the session holds it; only the levels come from the editor.
    Kestrel::CoveRun::LevelsDatabase database(all, session_.Database().Items());
    const LevelFileSession::SaveResult result = session_.Save(database);
    // Cleared even when writing failed, so the next attempt asks for its confirmations afresh.
    armed_ = Confirm::None;
    if (result.Ok()) {
        // The work is in the levels file now.
        recovery_.Remove();
        // Marks the present edits as kept and stops the autosave timer. After a failed save
        // neither happens, so the recovery file stays and autosaving goes on.
        autosavedEdits_ = edits_;
        nextAutosave_ = -1.0;
    }
    Journal::Record("editor_save", {{"file", session_.Path().string()}, {"saved", result.Ok()}, {"levels", all.size()}, {"message", result.message}});
    SetStatus(result.message);
    RefreshPanels();
}

// --- The recovery file -------------------------------------------------------------------------

bool EditorScene::WriteRecovery() {
    // Uses Levels(), which reads the scene itself, so changes not yet committed to levels_ are
    // kept too.
    const Kestrel::CoveRun::LevelsDatabase database(Levels(), session_.Database().Items());
    const RecoveryFile::Written written = recovery_.Write(database, current_);
    Journal::Record("editor_recovery", {{"file", recovery_.Path().string()}, {"action", "written"}, {"ok", written.ok}});
    if (!written.ok) {
        // The status must be set before the log line, which repeats it; KeepUnsavedWork also
        // quotes status_ after a failure.
        SetStatus("The unsaved work could not be kept in " + recovery_.Path().string() + ": " + written.error + ". Save soon.");
        Log::Warning("[Level Editor] " + status_);
        return false;
    }
    // Only moved on after success, so after a failure Autosave still sees unkept edits and tries
    // again.
    autosavedEdits_ = edits_;
    return true;
}

void EditorScene::Autosave() {
    // While the restore question is open, the recovery file still holds the last session's work,
    // and writing now would overwrite it before the user has answered.
    if (options_.autosaveSeconds <= 0.0 || prompt_ == Prompt::Restore || edits_ == autosavedEdits_) return;
    // The timer starts when an unkept edit is first seen, and later edits do not restart it. With
    // 30 seconds, an edit seen at clock 100 is written at 130 even if the user never pauses.
    if (nextAutosave_ < 0.0) {
        nextAutosave_ = clock_ + options_.autosaveSeconds;
        return;
    }
    if (clock_ < nextAutosave_) return;
    // Cleared before writing, so a failed write waits a full interval before the next try instead
    // of repeating every frame.
    nextAutosave_ = -1.0;
    if (!Dirty()) {
        // Undone back to the file as saved: nothing is at risk.
        recovery_.Remove();
        autosavedEdits_ = edits_;
        return;
    }
    if (WriteRecovery()) Log::Info("[Level Editor] Unsaved work kept in " + recovery_.Path().string());
}

void EditorScene::OfferRecovery() {
    RecoveryFile::Found found = recovery_.Read();
    switch (found.state) {
        case RecoveryFile::Found::State::None: return;
        case RecoveryFile::Found::State::Corrupt:
        case RecoveryFile::Found::State::Stale:
            // Work that cannot be used is only reported; the file is neither offered nor removed
            // here.
            Journal::Record("editor_recovery", {{"file", recovery_.Path().string()}, {"action", "not_offered"}, {"why", found.message}});
            return SetStatus(found.message);
        case RecoveryFile::Found::State::Usable: break;
    }
    Journal::Record("editor_recovery", {{"file", recovery_.Path().string()}, {"action", "offered"}});
    // Built before found is moved into recoveryFound_, because it needs the message.
    const std::string text = found.message + "\nR: restore it (it stays unsaved until Ctrl-S)   D: discard it";
    recoveryFound_ = std::move(found);
    ShowPrompt(Prompt::Restore, text);
}

void EditorScene::RestoreRecovery() {
    if (!recoveryFound_ || !recoveryFound_->database) return;
    levels_ = recoveryFound_->database->LevelsList();
    // The stored index may not fit the recovered list: 9 with three levels becomes 2. The clamp
    // needs at least one level, as its upper bound would otherwise be -1.
    current_ = std::clamp(recoveryFound_->level, 0, static_cast<int>(levels_.size()) - 1);
    recoveryFound_.reset();
    LoadLevelIntoScene(levels_[static_cast<std::size_t>(current_)]);
    Journal::Record("editor_recovery", {{"file", recovery_.Path().string()}, {"action", "restored"}});
    // Comes after the scene is loaded, so that it commits the restored layout. The recovery file
    // is left in place, so the work survives another crash before it is saved.
    Commit("Restored the unsaved work (" + std::to_string(levels_.size()) + " levels, at " + LevelName(current_) +
           "). Ctrl-S saves it into " + session_.Path().filename().string() + "; Ctrl-Z goes back to the file as saved.");
}

// --- Closing and signals -----------------------------------------------------------------------

bool EditorScene::RequestClose() {
    // True means the editor may close now. Otherwise the question is shown and the caller has to
    // ask again; once AnswerPrompt has set closeApproved_, the answer is true without another
    // comparison.
    if (closeApproved_ || !Dirty()) return true;
    Journal::Record("editor_close", {{"stage", "asked"}});
    ShowPrompt(Prompt::Close, "There are unsaved changes in " + session_.Path().filename().string() +
                                  ".\nS: save and close   D: discard them and close   Esc: keep editing");
    return false;
}

void EditorScene::AnswerPrompt(Answer answer) {
    const Prompt was = prompt_;
    if (was == Prompt::Restore) {
        if (answer == Answer::Restore) {
            ShowPrompt(Prompt::None, "");
            return RestoreRecovery();
        }
        if (answer == Answer::Discard) {
            ShowPrompt(Prompt::None, "");
            recovery_.Remove();
            recoveryFound_.reset();
            Journal::Record("editor_recovery", {{"file", recovery_.Path().string()}, {"action", "discarded"}});
            return SetStatus("The unsaved work of the last session was discarded.");
        }
        // Any other answer leaves the question up, since ignoring it would leave the old work's
        // fate open.
        return SetStatus("Answer first: R restores the unsaved work, D discards it.");
    }
    if (was != Prompt::Close) return;
    ShowPrompt(Prompt::None, "");
    switch (answer) {
        case Answer::Save:
            Save();
            // Save returns nothing and may have stopped at a warning or a write error, so whether
            // to close is judged by whether anything is still unsaved.
            closeApproved_ = !Dirty();
            // status_ already holds the reason Save gave, so the note is added to it instead of
            // replacing it.
            if (!closeApproved_) SetStatus(status_ + " (The editor stays open.)");
            break;
        case Answer::Discard:
            recovery_.Remove();
            // The scene still differs from the file, so only this flag lets the next RequestClose
            // through.
            closeApproved_ = true;
            break;
        case Answer::Cancel:
        case Answer::Restore: SetStatus("Closing cancelled: keep editing."); break;
    }
    Journal::Record("editor_close", {{"stage", closeApproved_ ? "closing" : "cancelled"}});
}

// Builds strings, writes the journal and may write the recovery file, none of which is allowed
// inside a signal handler; it has to be called from ordinary code after the signal was noted.
std::string EditorScene::OnQuitSignal(int signal) {
    const std::string name = signal == SIGINT ? "SIGINT" : signal == SIGTERM ? "SIGTERM" : "signal " + std::to_string(signal);
    Journal::Record("editor_quit_signal", {{"signal", name}, {"unsaved", Dirty()}});
    return KeepUnsavedWork(name);
}

// Returns the line to show the user, or an empty string when there was nothing to keep.
std::string EditorScene::KeepUnsavedWork(const std::string& why) {
    if (!Dirty()) return {};
    if (!WriteRecovery()) return "coverun: " + why + ": the unsaved changes could not be kept (" + status_ + ")";
    return "coverun: " + why + ": the unsaved changes were written to " + recovery_.Path().string() +
           "; the next `coverun --editor --levels " + session_.Path().string() + "` offers to restore them.";
}

// --- Play-tests --------------------------------------------------------------------------------

void EditorScene::RequestPlayTest() {
    Commit("");
    const Level level = levels_[static_cast<std::size_t>(current_)];
    // Only a notice: the play-test goes ahead without a swimmer.
    if (level.CharactersList().empty()) SetStatus("Play-test: this level has no swimmer yet, so it cannot be won.");
    Journal::Record("editor_play_test", {{"stage", "started"}, {"level", current_}});
    playTest_ = level;
}

std::optional<Level> EditorScene::TakePlayTestRequest() {
    std::optional<Level> out = std::move(playTest_);
    // Moving out of an optional leaves it holding a moved-from level, so without this reset the
    // next call would hand out a second, hollow request.
    playTest_.reset();
    return out;
}

void EditorScene::PlayTestEnded(const std::string& outcome) {
    // The layout is what it was: the scene was left alone while the game played.
    SetStatus("Play-test of " + LevelName(current_) + ": " + outcome);
    Journal::Record("editor_play_test", {{"stage", "ended"}, {"level", current_}, {"outcome", outcome}});
    Log::Info("[Level Editor] " + status_);
}

}  // namespace App::Editor
