/*
 * Turns script text into a time-ordered list of events plus a list of errors. Each non-blank line
 * is parsed alone and ends up in exactly one of the two lists, so a bad line does not stop the
 * ones after it. The helpers report failure through a returned reason, where an empty string means
 * success. Shape checks come before values are read, because the JSON accessors used here rely on
 * the member being present and of the right type.
 */
#include "App/Script.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <sstream>

#include "Platform/Json/JsonRecord.h"
#include "Platform/Prefs/AtomicFile.h"

namespace App {

namespace {

using nlohmann::json;
using Platform::Engine::Vector2;

// Accepts exactly two finite numbers and leaves `out` untouched otherwise: [1, 2] passes, [1], [1,
// 2, 3] and ["1", 2] do not.
bool ReadPoint(const json& j, Vector2& out) {
    if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number()) return false;
    const double x = j[0].get<double>(), y = j[1].get<double>();
    if (!std::isfinite(x) || !std::isfinite(y)) return false;
    out = {static_cast<float>(x), static_cast<float>(y)};
    return true;
}

// Every member a line may have; an input's own options only with that input.
constexpr const char* kKeys[] = {"t", "space", "tap", "down", "move", "up", "drag", "duration", "click", "focus", "screenshot", "quit"};

// Checks the line's set of members as a whole, before any value is looked at. Returns the first
// complaint, or an empty string when the combination is allowed.
std::string UnknownKey(const json& j) {
    for (const auto& [key, value] : j.items()) {
        if (std::find(std::begin(kKeys), std::end(kKeys), key) == std::end(kKeys)) return "unknown key \"" + Platform::Json::ToUtf8(key) + "\"";
    }
    if (j.contains("duration") && !j.contains("drag")) return "\"duration\" belongs to a \"drag\"";
    int inputs = 0;
    // "t", "space" and "duration" are not inputs and are not counted. A line with both "tap" and
    // "up" counts 2 and is refused, so the order of the tests in ParseLine cannot silently pick
    // one of them.
    for (const char* input : {"tap", "down", "move", "up", "drag", "click", "focus", "screenshot", "quit"}) inputs += j.contains(input) ? 1 : 0;
    if (inputs > 1) return "holds more than one input";
    return "";
}

// Fills `e` as it goes, so after an error it may be half filled; ParseScript then drops it. A new
// input needs an entry in kKeys, in the list of inputs in UnknownKey and a branch here, or its
// lines are refused or escape the one-input rule.
std::string ParseLine(const json& j, ScriptEvent& e) {
    if (!j.is_object()) return "not a JSON object";
    if (std::string unknown = UnknownKey(j); !unknown.empty()) return unknown;
    // The presence test must come first: indexing a const JSON object with a missing key is
    // undefined.
    if (!j.contains("t") || !j["t"].is_number()) return "needs a number \"t\"";
    e.t = j["t"].get<double>();
    if (!std::isfinite(e.t) || e.t < 0) return "\"t\" must be 0 or more";
    if (j.contains("space")) {
        if (!j["space"].is_string() || (j["space"] != "world" && j["space"] != "screen")) return "\"space\" must be \"world\" or \"screen\"";
        e.world = j["space"] == "world";
    }
    // Shared by the four inputs that take a single point. The kind and the point are set only once
    // the point has been read.
    auto point = [&](const char* key, ScriptEvent::Kind kind) -> std::string {
        Vector2 p;
        if (!ReadPoint(j[key], p)) return std::string("\"") + key + "\" needs [x, y]";
        e.kind = kind;
        e.points = {p};
        return "";
    };
    if (j.contains("tap")) return point("tap", ScriptEvent::Kind::Tap);
    if (j.contains("down")) return point("down", ScriptEvent::Kind::Down);
    if (j.contains("move")) return point("move", ScriptEvent::Kind::Move);
    if (j.contains("up")) return point("up", ScriptEvent::Kind::Up);
    if (j.contains("drag")) {
        const json& d = j["drag"];
        if (!d.is_array() || d.size() < 2) return "\"drag\" needs at least two points";
        e.kind = ScriptEvent::Kind::Drag;
        for (const json& p : d) {
            Vector2 v;
            if (!ReadPoint(p, v)) return "\"drag\" points must be [x, y]";
            e.points.push_back(v);
        }
        // The default of half a second holds unless the line gives its own duration; 0 is allowed
        // and makes the drag finish in the call that starts it.
        e.duration = 0.5;
        if (j.contains("duration")) {
            if (!j["duration"].is_number() || j["duration"].get<double>() < 0) return "\"duration\" must be 0 or more seconds";
            e.duration = j["duration"].get<double>();
        }
        return "";
    }
    if (j.contains("click")) {
        if (!j["click"].is_string() || j["click"].get<std::string>().empty()) return "\"click\" needs an object name";
        e.kind = ScriptEvent::Kind::Click;
        e.text = j["click"].get<std::string>();
        return "";
    }
    if (j.contains("focus")) {
        if (!j["focus"].is_boolean()) return "\"focus\" must be true or false";
        e.kind = ScriptEvent::Kind::Focus;
        e.flag = j["focus"].get<bool>();
        return "";
    }
    if (j.contains("screenshot")) {
        if (!j["screenshot"].is_string() || j["screenshot"].get<std::string>().empty()) return "\"screenshot\" needs a file name";
        e.kind = ScriptEvent::Kind::Screenshot;
        e.text = j["screenshot"].get<std::string>();
        return "";
    }
    if (j.contains("quit")) {
        e.kind = ScriptEvent::Kind::Quit;
        return "";
    }
    return "has no known input (tap, down, move, up, drag, click, focus, screenshot, quit)";
}

}  // namespace

Script ParseScript(const std::string& text) {
    Script s;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Blank lines are counted before they are skipped, so reported numbers match what an
        // editor shows.
        ++number;
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        ScriptEvent e;
        e.line = number;
        // With exceptions turned off, a syntax error comes back as a discarded value that is
        // tested below.
        const json j = json::parse(line, nullptr, false);
        const std::string error = j.is_discarded() ? "is not valid JSON" : ParseLine(j, e);
        if (!error.empty()) {
            s.errors.push_back({number, error});
            continue;
        }
        s.events.push_back(std::move(e));
    }
    // ScriptPlayer walks the events front to back and stops at the first one not yet due, so they
    // must be in time order. The stable sort keeps lines with equal times in file order, for
    // example a "down" at 2 followed by a "move" at 2.
    std::stable_sort(s.events.begin(), s.events.end(), [](const ScriptEvent& a, const ScriptEvent& b) { return a.t < b.t; });
    return s;
}

Script LoadScript(const std::string& path) {
    const Platform::Prefs::ReadResult read = Platform::Prefs::AtomicFile::Read(path, MAX_SCRIPT_BYTES);
    if (!read.ok) {
        Script s;
        s.errors.push_back({0, "cannot read the script file (" + read.reason + ")"});
        return s;
    }
    return ParseScript(read.content);
}

std::string ScriptError::Text() const { return line > 0 ? "line " + std::to_string(line) + ": " + reason : reason; }

}  // namespace App
