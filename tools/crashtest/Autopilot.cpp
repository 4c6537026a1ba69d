/*
 * Acts once per frame as the player: BeforeFrame records the game's values, then takes the first
 * step that applies, from feeding a stroke under way to pressing a button on the page shown. Click
 * and StartDrag queue pointer input, and a press or the end of a stroke sets cooldown_, which
 * holds back the next action. A non-empty drag_ marks a stroke in progress, and awaitingSave_
 * carries the focus-loss check over to the following frame. levelFinished_ is set on a result page
 * and cleared at the main menu, where focus is dropped before the next level or the quit.
 */
#include "crashtest/Autopilot.h"

#include <fcntl.h>
#include <unistd.h>

#include <cmath>

#include "App/GameApp.h"
#include "App/ScriptPlayer.h"
#include "Game/Scripts/Controllers/GameController.h"
#include "Game/Scripts/Controllers/LevelController.h"
#include "Platform/Engine/Input.h"
#include "Platform/Engine/Log.h"
#include "Platform/Engine/World.h"
#include "Platform/Packages/AnalyticsService.h"
#include "Platform/Prefs/Prefs.h"
#include "Platform/Render/Camera.h"
#include "Platform/TemplateCore/AudioController.h"
#include "Platform/TemplateCore/CurrenciesController.h"
#include "Platform/TemplateCore/SaveController.h"
#include "Platform/TemplateCore/SaveInt.h"
#include "Platform/TemplateCore/UIController.h"
#include "Platform/UI/UIQuery.h"
#include "Game/Scripts/UI/UIComplete.h"
#include "Game/Scripts/UI/UIGame.h"
#include "Game/Scripts/UI/UIGameOver.h"
#include "Game/Scripts/UI/UIMainMenu.h"

namespace CrashTest {

using Platform::Engine::Input;
using Platform::Engine::Log;
using Platform::TemplateCore::SaveController;
using Platform::TemplateCore::UIController;

namespace {
constexpr int ACTION_FRAMES = 20;       // between presses of the same page
// Sets how long a stroke lasts: 90 route points take 30 frames. StartDrag never goes below 10
// frames, however short the route.
constexpr float DRAW_POINTS_PER_FRAME = 3.0f;
// Pages over the game that a player closes with their close button, whatever lies beneath:
// the on-fire alert (it opens at an interstitial occasion) and the store.
constexpr const char* CLOSE_BUTTONS[] = {"OnFireCloseButton", "StoreCloseButton"};

bool Displayed(const Platform::TemplateCore::UIPage* page) { return page && page->IsPageDisplayed(); }
}  // namespace

// rng_ is seeded from settings_, not from the parameter, which has been moved from by then; this
// relies on settings_ being declared before rng_. The file is opened for appending, so a restart
// with the same path adds to the earlier history. If opening fails, fd_ stays negative and Write
// does nothing.
Autopilot::Autopilot(AutopilotSettings settings) : settings_(std::move(settings)), rng_(settings_.seed) {
    if (!settings_.statesFile.empty()) {
        fd_ = ::open(settings_.statesFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd_ < 0) Log::Error("[Autopilot] Cannot write " + settings_.statesFile.string());
    }
}

Autopilot::~Autopilot() {
    if (fd_ >= 0) ::close(fd_);
}

nlohmann::ordered_json Autopilot::CurrentState() {
    using Platform::TemplateCore::CurrenciesController;
    using Platform::TemplateCore::CurrencyType;
    using Platform::TemplateCore::SaveInt;
    const int level = SaveController::GetSaveObject<SaveInt>(Kestrel::CoveRun::GameController::LEVEL_NUMBER_SAVE).Value;
    const int coins = SaveController::GetSaveObject<SaveInt>(CurrenciesController::SaveKey(CurrencyType::Coins)).Value;
    return {{"level", level},
            {"coins", coins},
            {"volume", Platform::TemplateCore::AudioController::GetVolume()},
            {"vibration", Platform::TemplateCore::AudioController::IsVibrationActive()}};
}

void Autopilot::Write(const nlohmann::ordered_json& line) {
    if (fd_ < 0) return;
    // One write per line, straight to the file: what is written survives the process.
    const std::string text = line.dump() + "\n";
    // A short write counts as a failure too, since half a line would not parse when the history is
    // read.
    if (::write(fd_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) Log::Error("[Autopilot] Cannot append a state line");
}

// True means that a press was queued at the centre of the named element, not that the game reacted
// to it. False means no centre was found; nothing is queued and cooldown_ is untouched, so the
// caller can try another button in the same frame.
bool Autopilot::Click(App::GameApp& app, const char* name) {
    const auto centre = Platform::UI::UIQuery::ScreenCenter(app.World(), name);
    if (!centre) return false;
    Input::QueueDown(*centre);
    Input::QueueUp(*centre);
    cooldown_ = ACTION_FRAMES;
    return true;
}

// Projects the world route to screen points once, at the start, and queues the pointer down;
// FeedDrag does the rest over the next frames. Without a camera or a route, drag_ stays empty and
// no input is queued.
void Autopilot::StartDrag(const std::vector<Vector3>& route) {
    Platform::Render::Camera* camera = Platform::Render::Camera::Main();
    drag_.clear();
    if (!camera || route.empty()) return;
    for (const Vector3& p : route) {
        const Vector3 s = camera->WorldToScreenPoint(p);
        drag_.push_back({s.x, s.y});
    }
    dragFrames_ = std::max(10, static_cast<int>(std::ceil(static_cast<float>(route.size()) / DRAW_POINTS_PER_FRAME)));
    dragFrame_ = 0;
    Input::QueueDown(drag_.front());
}

void Autopilot::FeedDrag() {
    ++dragFrame_;
    // The share of the stroke that is done: with 30 frames, the 15th gives 0.5 and the 30th
    // exactly 1.0, which releases the pointer at the last point. Clearing drag_ then lets
    // BeforeFrame go on to its other steps.
    const double f = static_cast<double>(dragFrame_) / dragFrames_;
    Input::QueueMove(App::ScriptPlayer::AlongPolyline(drag_, f));
    if (f >= 1.0) {
        Input::QueueUp(drag_.back());
        drag_.clear();
        cooldown_ = ACTION_FRAMES;
    }
}

void Autopilot::BeforeFrame(App::GameApp& app) {
    Platform::Engine::World& world = app.World();
    const auto now = std::chrono::steady_clock::now();
    // The stuck timer starts at the first frame rather than in the constructor, so time spent
    // before that frame does not count against stuckSeconds.
    if (!started_) {
        started_ = true;
        lastProgress_ = now;
        if (settings_.uploadFlushMs >= 0) {
            world.Service<Platform::Packages::AnalyticsService>().Uploader().SetFlushDelay(std::chrono::milliseconds(settings_.uploadFlushMs));
        }
        Write({{"event", "start"}, {"pid", ::getpid()}});
    }
    // Every change of the compared values, before anything can save it.
    nlohmann::ordered_json state = CurrentState();
    // lastState_ begins as null, so the first frame always writes a state line, and later frames
    // write one only when a value differs.
    if (state != lastState_) {
        lastState_ = state;
        nlohmann::ordered_json line = {{"event", "state"}};
        line.update(state);
        Write(line);
    }
    // Comes before the stuck and cooldown checks because a stroke needs its next move every frame.
    if (!drag_.empty()) return FeedDrag();
    if (awaitingSave_) {
        // Focus was lost a frame ago: the save on focus loss has run. Only a save that wrote
        // the file vouches for these values: with nothing marked, the file keeps an older state
        // (a replay takes back a level that was never saved), or there is no file at all.
        awaitingSave_ = false;
        if (SaveController::CompletedWrites() > writesBeforeFocusLoss_ && !SaveController::IsSaveRequired() &&
            !Platform::Prefs::Prefs::Instance().HasUnsavedChanges()) {
            nlohmann::ordered_json line = {{"event", "saved"}};
            line.update(state);
            Write(line);
        }
        // Focus is given back whether or not a save was confirmed; an unconfirmed one merely
        // leaves no "saved" line.
        world.PostFocus(true);
        cooldown_ = ACTION_FRAMES;
        return;
    }
    if (std::chrono::duration<double>(now - lastProgress_).count() > settings_.stuckSeconds) {
        // The error is logged once, but the quit is posted on every frame that still arrives.
        if (!stuck_) Log::Error("[Autopilot] No level result for " + std::to_string(static_cast<int>(settings_.stuckSeconds)) + " s of wall time; giving up");
        stuck_ = true;
        world.PostQuit();
        return;
    }
    if (cooldown_ > 0) {
        --cooldown_;
        return;
    }
    // An advertisement on screen plays to its end; a player does not tap it.
    if (Platform::UI::UIQuery::FindVisible(world, "AdClickArea")) return;
    for (const char* close : CLOSE_BUTTONS) {
        if (Platform::UI::UIQuery::FindVisible(world, close) && Click(app, close)) return;
    }

    auto* menu = UIController::GetPage<Kestrel::UIMainMenu>();
    auto* game = UIController::GetPage<Kestrel::UIGame>();
    auto* complete = UIController::GetPage<Kestrel::UIComplete>();
    auto* over = UIController::GetPage<Kestrel::UIGameOver>();

    if (Displayed(complete) || Displayed(over)) {
        // Runs on the first frame of a result only. The random choice is drawn here once and kept,
        // so repeated presses on the same page follow one decision instead of rolling again.
        if (!levelFinished_) {
            levelFinished_ = true;
            ++levelsFinished_;
            lastProgress_ = now;
            failuresInARow_ = Displayed(over) ? failuresInARow_ + 1 : 0;
            resultChoice_ = static_cast<int>(rng_() % 100);
            x2Tried_ = false;
        }
        if (Displayed(complete)) {
            // Of the 100 values, 0 to 14 try the x2 button first, 15 to 24 try replay, and the
            // rest continue. When the wanted button cannot be pressed, or x2 was already pressed,
            // the page is left through BlackFade.
            if (resultChoice_ < 15 && !x2Tried_) {
                x2Tried_ = Click(app, "GetX2Button");
                if (x2Tried_) return;
            }
            if (resultChoice_ >= 15 && resultChoice_ < 25 && Click(app, "ReplayButton")) return;
            Click(app, "BlackFade");
        } else {
            // A second failure in a row forces the skip, whatever the choice, so a level without a
            // plan cannot hold up the run for long. If the skip button is not there, the retry is
            // taken instead.
            const bool skip = resultChoice_ < 30 || failuresInARow_ >= 2;
            if (!Click(app, skip ? "SkipLevelButton" : "NoThanksButton")) Click(app, "NoThanksButton");
        }
        return;
    }
    if (Displayed(menu)) {
        drawn_ = false;
        if (levelFinished_) {
            // Now and then the player changes a setting before leaving (one press per frame).
            if (!settingsTried_) {
                // Marked before the roll, so the chance of one in five is taken once per finished
                // level and not on every frame at the menu. The vibration button below works the
                // same way with one in seven.
                settingsTried_ = true;
                if (rng_() % 5 == 0 && Click(app, "SoundButton")) return;
            }
            if (!vibrationTried_) {
                vibrationTried_ = true;
                if (rng_() % 7 == 0 && Click(app, "VibrationButton")) return;
            }
            levelFinished_ = settingsTried_ = vibrationTried_ = false;
            // The count has to be taken before focus is lost: the next frame compares against it
            // to tell a new write from an older one.
            writesBeforeFocusLoss_ = SaveController::CompletedWrites();
            world.PostFocus(false);
            awaitingSave_ = true;
            return;
        }
        // Reached only after the focus cycle of the last result, so that result has had its chance
        // to be saved before the quit.
        if (Kestrel::CoveRun::GameController::CurrentLevelIndex() >= settings_.untilLevel ||
            (settings_.results > 0 && levelsFinished_ >= settings_.results)) {
            world.PostQuit();
            return;
        }
        Click(app, "TapToPlayButton");
        return;
    }
    if (Displayed(game)) {
        auto* level = Kestrel::CoveRun::LevelController::Instance();
        if (!drawn_ && level && level->IsInputActive()) {
            const int amount = app.Database().LevelsAmount();
            // Level numbers wrap around the database: with 30 levels, index 32 plays, and looks up
            // the route of, level 2.
            const int index = amount > 0 ? Kestrel::CoveRun::GameController::CurrentLevelIndex() % amount : 0;
            auto route = settings_.routes.find(index);
            // A level without a plan is lost on purpose with a short stroke from the start.
            std::vector<Vector3> stroke;
            if (route == settings_.routes.end()) {
                const Vector3 start = Kestrel::CoveRun::LevelController::CurrentLevel().StartPoint();
                // Three points one unit long in all; StartDrag stretches them over its minimum of
                // 10 frames.
                stroke = {start, start + Vector3{0.0f, 0.0f, 0.5f}, start + Vector3{0.0f, 0.0f, 1.0f}};
            }
            StartDrag(route != settings_.routes.end() ? route->second : stroke);
            drawn_ = true;
        }
    }
}

}  // namespace CrashTest
