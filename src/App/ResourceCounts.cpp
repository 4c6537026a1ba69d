/*
 * Takes a snapshot of resource use as one flat JSON object whose keys keep their insertion order.
 * The process figures come from /proc/self and are read even without a world, while the rest is
 * asked of the world and its services.
 */
#include "App/ResourceCounts.h"

#include <dirent.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "Platform/Engine/World.h"
#include "Platform/TemplateCore/TweenManager.h"
#include "Platform/Web/WebClient.h"

namespace App {

long long ResourceCounts::ProcStatus(const char* name) {
    std::ifstream in("/proc/self/status");
    const std::string prefix = std::string(name) + ":";
    std::string line;
    while (std::getline(in, line)) {
        // The colon in the prefix stops a name from matching a longer one. atoll skips the blanks
        // after it and stops at the unit, so "VmRSS:   5120 kB" gives 5120.
        if (line.rfind(prefix, 0) == 0) return std::atoll(line.c_str() + prefix.size());
    }
    return -1;
}

int ResourceCounts::OpenFiles() {
    int n = 0;
    // When the directory cannot be opened the count stays 0. Names starting with a dot are "." and
    // "..", not descriptors.
    if (DIR* d = opendir("/proc/self/fd")) {
        while (dirent* e = readdir(d)) n += e->d_name[0] != '.' ? 1 : 0;
        closedir(d);
        --n;  // the directory stream itself
    }
    return n;
}

nlohmann::ordered_json ResourceCounts::Of(Platform::Engine::World* world) {
    nlohmann::ordered_json counts = {{"resident_kb", ProcStatus("VmRSS")}, {"threads", ProcStatus("Threads")}, {"open_files", OpenFiles()}};
    if (!world) return counts;
    counts["objects_alive"] = world->ObjectCount();
    counts["objects_created"] = world->ObjectsCreated();
    counts["components_alive"] = world->ComponentCount();
    counts["routines_alive"] = world->Routines().AliveCount();
    counts["invokes_pending"] = world->PendingInvokes();
    counts["tweens_active"] = Platform::TemplateCore::TweenManager::Current().ActiveCount();
    // Looked up, never created: counting must not add a service.
    auto* web = world->FindService<Platform::Web::WebClient>();
    counts["http_in_flight"] = web ? web->InFlight() : 0;
    return counts;
}

}  // namespace App
