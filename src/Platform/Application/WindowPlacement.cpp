/*
 * Works out the client area a window opens with and carries it from one run to the next in a small
 * JSON file. Choose goes from the remembered placement to Fit on the first display to the
 * requested size, taking the first that applies. Load and Save share the Sensible check, so a
 * placement that Save accepts is also within the limits Load demands.
 */
#include "Platform/Application/WindowPlacement.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "Platform/Engine/Log.h"
#include "Platform/Prefs/AtomicFile.h"

namespace Platform::Application {

using Engine::Log;

namespace {

// Placements beyond this many screen points are taken for a broken file.
constexpr int MAX_COORDINATE = 1 << 20;

bool Sensible(const WindowPlacement::Placement& p) {
    return p.width >= WindowPlacement::MIN_SIDE && p.height >= WindowPlacement::MIN_SIDE && p.width <= MAX_COORDINATE &&
           p.height <= MAX_COORDINATE && std::abs(p.x) <= MAX_COORDINATE && std::abs(p.y) <= MAX_COORDINATE;
}

}  // namespace

WindowPlacement::Placement WindowPlacement::Fit(const Placement& usable, const Borders& borders, int aspectWidth, int aspectHeight) {
    // A frame larger than the usable area would leave zero or negative room; the floor of MIN_SIDE
    // keeps the sizes given to Letterbox positive.
    const int roomW = std::max(usable.width - borders.left - borders.right, MIN_SIDE);
    const int roomH = std::max(usable.height - borders.top - borders.bottom, MIN_SIDE);
    const Display::Area inside = Display::Letterbox(roomW, roomH, aspectWidth, aspectHeight);
    Placement p;
    p.width = inside.width;
    p.height = inside.height;
    // The spare room is halved on each axis. With 1920x992 usable at 0,0 and a 32-point title bar
    // the room is 1920x960, so a 540x960 area lands at x 690, y 32.
    p.x = usable.x + borders.left + (roomW - p.width) / 2;
    p.y = usable.y + borders.top + (roomH - p.height) / 2;
    return p;
}

bool WindowPlacement::FitsOn(const Placement& p, const Borders& borders, const std::vector<Placement>& usableDisplays) {
    const int left = p.x - borders.left, top = p.y - borders.top;
    const int right = p.x + p.width + borders.right, bottom = p.y + p.height + borders.bottom;
    // One display must hold the whole frame: a window straddling two is refused, while edges that
    // just touch still fit. An empty list gives false.
    return std::any_of(usableDisplays.begin(), usableDisplays.end(), [&](const Placement& d) {
        return left >= d.x && top >= d.y && right <= d.x + d.width && bottom <= d.y + d.height;
    });
}

WindowPlacement::Placement WindowPlacement::Choose(const Request& request, const std::vector<Placement>& usableDisplays,
                                                   const Borders& borders) {
    // The frame is only a guess until the window manager has drawn it: a remembered window is
    // checked against a display without it, so the guess cannot refuse a placement that fitted.
    if (request.remembered && Sensible(*request.remembered) && FitsOn(*request.remembered, Borders{}, usableDisplays)) {
        return *request.remembered;
    }
    if (request.fit && !usableDisplays.empty()) {
        return Fit(usableDisplays.front(), borders, request.aspectWidth, request.aspectHeight);
    }
    // Also reached when a fit was wanted but no display is known. Sizes below 1 are raised to 1.
    return {CENTRED, CENTRED, std::max(request.width, 1), std::max(request.height, 1)};
}

std::optional<WindowPlacement::Placement> WindowPlacement::Load(const std::filesystem::path& file) {
    const Prefs::ReadResult read = Prefs::AtomicFile::Read(file);
    if (read.missing) return std::nullopt;
    if (!read.ok) {
        Log::Warning("[Window]: cannot read " + file.string() + " (" + read.error + "); the window opens at its default size");
        return std::nullopt;
    }
    // With exceptions turned off, malformed text gives a discarded value that is not an object, so
    // the first take below fails.
    const nlohmann::json doc = nlohmann::json::parse(read.content, nullptr, false);
    Placement p;
    const auto take = [&doc](const char* name, int& out) {
        if (!doc.is_object() || !doc.contains(name) || !doc[name].is_number_integer()) return false;
        // Read as 64 bits so that 5000000000, say, is refused by the range test before the
        // narrowing to int.
        const auto value = doc[name].get<long long>();
        if (value < -MAX_COORDINATE || value > MAX_COORDINATE) return false;
        out = static_cast<int>(value);
        return true;
    };
    // Sensible comes last because it needs all four fields filled in.
    if (!take("x", p.x) || !take("y", p.y) || !take("width", p.width) || !take("height", p.height) || !Sensible(p)) {
        Log::Warning("[Window]: " + file.string() + " holds no window placement; the window opens at its default size");
        return std::nullopt;
    }
    return p;
}

bool WindowPlacement::Save(const std::filesystem::path& file, const Placement& p) {
    // Returns before the write, so an earlier file stays as it was.
    if (!Sensible(p)) return false;
    const nlohmann::ordered_json doc = {{"x", p.x}, {"y", p.y}, {"width", p.width}, {"height", p.height}};
    const Prefs::FileResult written = Prefs::AtomicFile::Write(file, doc.dump() + "\n");
    if (!written) Log::Warning("[Window]: cannot keep the window's placement in " + file.string() + ": " + written.error);
    return written.ok;
}

}  // namespace Platform::Application
