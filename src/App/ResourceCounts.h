// What a running game holds that a leak would make grow: resident memory, threads, open file
// descriptors, and the world's objects, components, routines, delayed calls, tweens and HTTP
// requests in flight. Reported in the journal's "memory" and "summary" lines.
#pragma once

#include <nlohmann/json.hpp>

namespace Platform::Engine {
class World;
}

namespace App {

class ResourceCounts {
public:
    // {"resident_kb","threads","open_files","objects_alive","objects_created","components_alive",
    //  "routines_alive","invokes_pending","tweens_active","http_in_flight"}; the world's members
    // are left out when `world` is null.
    static nlohmann::ordered_json Of(Platform::Engine::World* world);

    // From /proc/self: a number of a "Name: value" line of status (-1 when absent), and the
    // open descriptors.
    static long long ProcStatus(const char* name);
    static int OpenFiles();
};

}  // namespace App
