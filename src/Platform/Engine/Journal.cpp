/*
 * Stamps each recorded event with time and frame from the installed clock and hands it to the sink
 * as one JSON object; with no sink it returns early. Sink, clock and the recording flag share one
 * static state. An event raised while another is being written is parked in a list, which the
 * outer Record drains before it returns, so lines never nest.
 */
#include "Platform/Engine/Journal.h"

#include <string>
#include <utility>
#include <vector>

namespace Platform::Engine {

namespace {
struct JournalState {
    Journal::Sink sink;
    std::function<double()> seconds;
    std::function<long long()> frame;
    bool recording = false;
    // Events raised while an event is written (a log line about its text) follow it.
    std::vector<std::pair<std::string, nlohmann::ordered_json>> raisedMeanwhile;
};
JournalState& State() {
    static JournalState state;
    return state;
}

void WriteLine(JournalState& s, std::string_view event, nlohmann::ordered_json fields) {
    nlohmann::ordered_json line;
    line["t"] = s.seconds ? s.seconds() : 0.0;
    line["frame"] = s.frame ? s.frame() : 0;
    line["event"] = event;
    if (fields.is_object()) {
        // Fields go in after the three fixed members, so a field named "t" would replace the time.
        for (auto& [k, v] : fields.items()) line[k] = std::move(v);
    }
    s.sink(line);
}
}  // namespace

void Journal::Record(std::string_view event, nlohmann::ordered_json fields) {
    JournalState& s = State();
    if (!s.sink) return;
    if (s.recording) {
        // The list is cleared after the drain, so 64 caps the whole burst, lines already written
        // included; later events are dropped.
        if (s.raisedMeanwhile.size() < 64) s.raisedMeanwhile.emplace_back(std::string(event), std::move(fields));
        return;
    }
    s.recording = true;
    WriteLine(s, event, std::move(fields));
    for (std::size_t i = 0; i < s.raisedMeanwhile.size() && s.sink; ++i) {
        // Moved out first: writing may append to the list and reallocate it.
        auto [name, more] = std::move(s.raisedMeanwhile[i]);
        WriteLine(s, name, std::move(more));
    }
    s.raisedMeanwhile.clear();
    s.recording = false;
}

bool Journal::Enabled() { return static_cast<bool>(State().sink); }

Journal::Sink Journal::SetSink(Sink sink) { return std::exchange(State().sink, std::move(sink)); }

Journal::Clock Journal::SetClock(std::function<double()> gameSeconds, std::function<long long()> frame) {
    Clock previous{std::exchange(State().seconds, std::move(gameSeconds)), std::exchange(State().frame, std::move(frame))};
    return previous;
}

}  // namespace Platform::Engine
