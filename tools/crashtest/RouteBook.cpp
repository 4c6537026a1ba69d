/*
 * Turns levels into routes that win them and carries those routes through a JSON file. Plan tries
 * candidate routes in the simulation, Save writes the winners and Load rebuilds the same map,
 * keyed by a level's position in the levels list. Failures travel through the error string, which
 * stays untouched on success, so callers must pass it in empty and test it rather than the size of
 * the map.
 */
#include "crashtest/RouteBook.h"

#include <nlohmann/json.hpp>

#include "App/LevelChecker.h"
#include "Game/Scripts/LevelsSystem/LevelsFile.h"
#include "Platform/Prefs/AtomicFile.h"

namespace CrashTest {

using Platform::Engine::Vector3;

// Levels with no winning route leave a gap in the map: wins at positions 0 and 2 alone give keys 0
// and 2, so a key is never a running count.
RouteBook::Routes RouteBook::Plan(const std::filesystem::path& levelsFile, std::string& error) {
    const auto loaded = Kestrel::CoveRun::LevelsFile::Load(levelsFile.empty() ? Kestrel::CoveRun::LevelsFile::DefaultPath() : levelsFile);
    Routes routes;
    if (!loaded.Ok()) {
        error = loaded.error;
        return routes;
    }
    const auto& levels = loaded.database->LevelsList();
    for (std::size_t i = 0; i < levels.size(); ++i) {
        for (const auto& route : App::LevelChecker::PlanRoutes(levels[i])) {
            if (App::LevelChecker::Play(levels[i], route).won) {
                routes[static_cast<int>(i)] = route;
                break;
            }
        }
    }
    return routes;
}

// Starts from an empty object, so that a map with no routes still writes a file Load accepts.
bool RouteBook::Save(const Routes& routes, const std::filesystem::path& file, std::string& error) {
    nlohmann::json doc = {{"routes", nlohmann::json::object()}};
    for (const auto& [index, route] : routes) {
        nlohmann::json points = nlohmann::json::array();
        // Only x and z are kept; Load puts y back as 0.
        for (const Vector3& p : route) points.push_back({p.x, p.z});
        doc["routes"][std::to_string(index)] = std::move(points);
    }
    const auto written = Platform::Prefs::AtomicFile::Write(file, doc.dump());
    if (!written) error = written.error;
    return written.ok;
}

RouteBook::Routes RouteBook::Load(const std::filesystem::path& file, std::string& error) {
    Routes routes;
    const auto read = Platform::Prefs::AtomicFile::Read(file);
    if (!read.ok) {
        error = read.error;
        return routes;
    }
    // With exceptions off, broken JSON comes back as a discarded value, which must be tested
    // before any lookup.
    const nlohmann::json doc = nlohmann::json::parse(read.content, nullptr, false);
    if (doc.is_discarded() || !doc.contains("routes") || !doc["routes"].is_object()) {
        error = file.string() + " is not a routes file";
        return routes;
    }
    for (const auto& [key, points] : doc["routes"].items()) {
        std::vector<Vector3> route;
        for (const auto& p : points) {
            if (!p.is_array() || p.size() != 2 || !p[0].is_number() || !p[1].is_number()) {
                error = file.string() + ": level " + key + " has a bad point";
                // One bad point rejects the whole file, dropping routes already read, so a caller
                // never plays from half a book.
                return {};
            }
            route.push_back({p[0].get<float>(), 0.0f, p[1].get<float>()});
        }
        routes[std::stoi(key)] = std::move(route);
    }
    return routes;
}

}  // namespace CrashTest
