// Feeds an input script to the running game: the lines due by the start of each frame become
// pointer input, UI clicks, focus changes, screenshots or a quit. Shared by the headless and the
// window drivers, so a script plays the same way in both.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "App/GameApp.h"
#include "App/Script.h"
#include "Platform/Engine/Math.h"

namespace App {

class ScriptPlayer {
public:
    using ScreenshotFn = std::function<bool(GameApp&, const std::string& file)>;

    // Loads `path` (empty: no script); errors are logged with the file's name and kept.
    void Load(const std::string& path);
    // Queues everything due by game time `now`, and the next step of a drag under way.
    void Feed(GameApp& app, double now, const ScreenshotFn& screenshot);
    bool Finished() const { return next_ >= script_.events.size() && !gesture_.active; }

    // What went wrong with the script: lines that could not be read, and clicks on a name that
    // the game never had (a typo). A click that only comes too early or too late for its
    // element (an ad's close button after the ad closed) is logged as a warning instead.
    std::vector<ScriptError> Problems() const;
    // After the run: each problem as a "script_error" journal line and a line on standard error
    // ("coverun: script FILE: line 3: unknown key ..."); the exit status, 1 when there was any.
    int ReportProblems(int status) const;

    // A point `fraction` of the way along the polyline's length.
    static Platform::Engine::Vector2 AlongPolyline(const std::vector<Platform::Engine::Vector2>& points, double fraction);

private:
    struct Gesture {
        bool active = false;
        std::vector<Platform::Engine::Vector2> points;
        double start = 0, duration = 0;
    };

    std::string path_;
    Script script_;
    std::vector<ScriptError> problems_;
    std::vector<std::string> clickedNames_;       // names some click found
    std::vector<std::pair<ScriptError, std::string>> unknownClicks_;  // not found, no such object yet
    void MissedClick(const ScriptEvent& e);
    void WatchUnknownClicks();
    std::size_t next_ = 0;
    Gesture gesture_;
};

}  // namespace App
