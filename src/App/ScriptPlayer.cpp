/*
 * Plays a loaded script against the game's clock. Load resets all state and reads the events; Feed
 * is then called with the current game time, sends each due event once by advancing an index, and
 * moves a drag along over several calls. Clicks whose name matches no object are held back and
 * rechecked at every Feed, since the object may still be created. ReportProblems belongs after the
 * last Feed, when the names still unmatched count as errors next to the parse errors.
 */
#include "App/ScriptPlayer.h"

#include <algorithm>
#include <cstdio>

#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Input.h"
#include "Platform/Engine/Journal.h"
#include "Platform/Engine/Log.h"
#include "Platform/Engine/World.h"
#include "Platform/Json/JsonRecord.h"
#include "Platform/Render/Camera.h"
#include "Platform/UI/UIQuery.h"

namespace App {

using Platform::Engine::Input;
using Platform::Engine::Journal;
using Platform::Engine::Log;
using Platform::Engine::Vector2;

namespace {

// Points already in pixels pass through. The camera is looked up at each conversion, so world
// points use the view as it is when the event is fed.
Vector2 ToScreen(const ScriptEvent& e, Vector2 p) {
    if (!e.world) return p;
    Platform::Render::Camera* cam = Platform::Render::Camera::Main();
    if (!cam) {
        Log::Warning("Script line " + std::to_string(e.line) + ": world coordinates need a camera; using them as pixels");
        return p;
    }
    // The script's second coordinate is the world's z, on the plane y = 0: [3, -2] becomes (3, 0,
    // -2).
    const auto s = cam->WorldToScreenPoint({p.x, 0.0f, p.y});
    return {s.x, s.y};
}

}  // namespace

void ScriptPlayer::Load(const std::string& path) {
    // Everything a previous script left is cleared before the empty-path exit, so loading an empty
    // path also unloads the old script.
    script_ = Script{};
    problems_.clear();
    clickedNames_.clear();
    unknownClicks_.clear();
    next_ = 0;
    gesture_ = Gesture{};
    path_ = path;
    if (path.empty()) return;
    script_ = LoadScript(path);
    problems_ = script_.errors;
    for (const auto& e : script_.errors) Log::Error("Script " + path + ": " + e.Text());
}

// Parse errors come first in line order, then the clicks still unmatched in the order they were
// played.
std::vector<ScriptError> ScriptPlayer::Problems() const {
    std::vector<ScriptError> all = problems_;
    for (const auto& [error, name] : unknownClicks_) all.push_back(error);
    return all;
}

// Sorts a failed click into one of two cases. A name that was clicked successfully before, or that
// belongs to an existing object even if inactive, is only a matter of timing and gets a warning.
// Any other name is kept as a possible typo.
void ScriptPlayer::MissedClick(const ScriptEvent& e) {
    const std::string when = " at " + Platform::Json::FloatText(static_cast<float>(e.t)) + " s";
    const bool known = std::find(clickedNames_.begin(), clickedNames_.end(), e.text) != clickedNames_.end() ||
                       Platform::Engine::GameObject::FindIncludingInactive(e.text) != nullptr;
    if (known) {
        Log::Warning("Script line " + std::to_string(e.line) + ": no visible UI element named \"" + e.text + "\"" + when);
        return;
    }
    // Perhaps made later (a page built on first use): the run decides.
    unknownClicks_.push_back({{e.line, "no UI element named \"" + e.text + "\" in the game (clicked" + when + ")"}, e.text});
    Log::Warning("Script " + path_ + ": " + unknownClicks_.back().first.Text());
}

void ScriptPlayer::WatchUnknownClicks() {
    // Once an object of that name appears the click stops being an error, though it is not played
    // again.
    std::erase_if(unknownClicks_, [](const auto& click) { return Platform::Engine::GameObject::FindIncludingInactive(click.second) != nullptr; });
}

int ScriptPlayer::ReportProblems(int status) const {
    const std::vector<ScriptError> problems = Problems();
    for (const auto& p : problems) {
        Journal::Record("script_error", {{"file", path_}, {"line", p.line}, {"reason", p.reason}});
        std::fprintf(stderr, "coverun: script %s: %s\n", path_.c_str(), p.Text().c_str());
    }
    // A failure status passed in is kept: with problems, 0 becomes 1 and 2 stays 2. Without
    // problems the status is returned unchanged.
    return problems.empty() ? status : (status != 0 ? status : 1);
}

// Measures by length, not by point count, so a drag moves at constant speed. For (0,0), (3,0),
// (3,4) the total is 7; fraction 0.5 gives a target of 3.5, the first segment uses up 3, and 0.5 /
// 4 of the second gives (3, 0.5). Needs at least one point.
Vector2 ScriptPlayer::AlongPolyline(const std::vector<Vector2>& points, double fraction) {
    const std::vector<Vector2>& pts = points;
    if (pts.size() == 1 || fraction <= 0) return pts.front();
    if (fraction >= 1) return pts.back();
    double total = 0;
    for (std::size_t i = 1; i < pts.size(); ++i) total += (pts[i] - pts[i - 1]).Length();
    double target = total * fraction;
    for (std::size_t i = 1; i < pts.size(); ++i) {
        const double seg = (pts[i] - pts[i - 1]).Length();
        // A repeated point makes a segment of length 0, which is passed over to avoid dividing by
        // it.
        if (target <= seg && seg > 0) {
            const float f = static_cast<float>(target / seg);
            return pts[i - 1] + (pts[i] - pts[i - 1]) * f;
        }
        target -= seg;
    }
    // Reached when rounding leaves a little of the target over after the last segment, or when all
    // points coincide.
    return pts.back();
}

void ScriptPlayer::Feed(GameApp& app, double now, const ScreenshotFn& screenshot) {
    if (!unknownClicks_.empty()) WatchUnknownClicks();
    // The small tolerance lets an event fire in its own frame when the summed frame times fall
    // just short of its time. Several events may be due in one call and are sent in order.
    while (next_ < script_.events.size() && script_.events[next_].t <= now + 1e-9) {
        const ScriptEvent& e = script_.events[next_++];
        using K = ScriptEvent::Kind;
        switch (e.kind) {
            case K::Tap:
                Input::QueueDown(ToScreen(e, e.points[0]));
                Input::QueueUp(ToScreen(e, e.points[0]));
                break;
            case K::Down: Input::QueueDown(ToScreen(e, e.points[0])); break;
            case K::Move: Input::QueueMove(ToScreen(e, e.points[0])); break;
            case K::Up: Input::QueueUp(ToScreen(e, e.points[0])); break;
            case K::Drag: {
                gesture_ = Gesture{};
                gesture_.active = true;
                // The whole path is converted to pixels at the start, so a camera that moves
                // during the drag does not bend it.
                for (Vector2 p : e.points) gesture_.points.push_back(ToScreen(e, p));
                // Timing starts from this call, not from the event's own time, so a late frame
                // does not cut the beginning off the drag.
                gesture_.start = now;
                gesture_.duration = e.duration;
                Input::QueueDown(gesture_.points.front());
                break;
            }
            case K::Click: {
                auto centre = Platform::UI::UIQuery::ScreenCenter(app.World(), e.text);
                if (!centre) {
                    MissedClick(e);
                    break;
                }
                // Remembering the name means a later click on it, after the element is gone, gives
                // a warning and not a script error.
                if (std::find(clickedNames_.begin(), clickedNames_.end(), e.text) == clickedNames_.end()) clickedNames_.push_back(e.text);
                // Where the click landed, so a driver of the real mouse can aim at the same spot.
                Journal::Record("script_click", {{"name", e.text}, {"x", centre->x}, {"y", centre->y}});
                Input::QueueDown(*centre);
                Input::QueueUp(*centre);
                break;
            }
            case K::Focus:
                // As the window reports it: focus and pause change together.
                app.World().PostFocus(e.flag);
                app.World().PostPause(!e.flag);
                break;
            case K::Screenshot:
                if (screenshot) screenshot(app, e.text);
                else Log::Warning("Script line " + std::to_string(e.line) + ": this build cannot take screenshots");
                break;
            case K::Quit: app.World().PostQuit(); break;
        }
    }
    // Runs after the events, so a drag started in this call gets its first move at once, to its
    // first point when it has a duration. A duration of 0 gives a fraction of 1, and press, move
    // and release are all queued in the same call.
    if (gesture_.active) {
        const double f = gesture_.duration > 0 ? (now - gesture_.start) / gesture_.duration : 1.0;
        Input::QueueMove(AlongPolyline(gesture_.points, f));
        if (f >= 1.0) {
            Input::QueueUp(gesture_.points.back());
            gesture_.active = false;
        }
    }
}

}  // namespace App
