// The run's journal: one compact JSON object per line with the game time, the frame and an
// event name, for automated play and QA. Event names are a contract with tools: add, never rename.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string_view>

namespace Platform::Engine {

class Journal {
public:
    using Sink = std::function<void(const nlohmann::ordered_json& line)>;

    // Records `event` with extra members `fields` (an object, or null for none). Cheap when no
    // sink is installed, so game code may call it freely.
    static void Record(std::string_view event, nlohmann::ordered_json fields = nullptr);
    static bool Enabled();

    struct Clock {
        std::function<double()> seconds;
        std::function<long long()> frame;
    };
    // Installs the single sink (the headless driver's file); an empty function removes it.
    // Returns the sink it replaces, so a scene that records for itself can put it back.
    static Sink SetSink(Sink sink);
    // Where `t` and `frame` come from (the running world's clock); returns the previous clock.
    static Clock SetClock(std::function<double()> gameSeconds, std::function<long long()> frame);
};

}  // namespace Platform::Engine
