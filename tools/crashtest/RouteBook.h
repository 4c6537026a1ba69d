// Winning routes for the shipped levels, found once by the level checker's planner (played
// through the real simulation) and kept in a small JSON file the crash and soak children read:
//   {"routes": {"<level index>": [[x, z], ...], ...}}
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "Platform/Engine/Math.h"

namespace CrashTest {

class RouteBook {
public:
    using Routes = std::map<int, std::vector<Platform::Engine::Vector3>>;

    // Plans every level of the levels file (empty: the shipped one) and keeps the first plan that
    // wins; levels without one are left out. Empty with `error` set when the file cannot load.
    static Routes Plan(const std::filesystem::path& levelsFile, std::string& error);
    static bool Save(const Routes& routes, const std::filesystem::path& file, std::string& error);
    static Routes Load(const std::filesystem::path& file, std::string& error);
};

}  // namespace CrashTest
