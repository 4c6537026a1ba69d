#include "Platform/Engine/Journal.h"

#include <utility>

namespace Platform::Engine {

namespace {
struct JournalState {
    Journal::Sink sink;
    std::function<double()> seconds;
    std::function<long long()> frame;
    bool recording = false;  // guards against an event raised while writing an event
};
JournalState& State() {
    static JournalState state;
    return state;
}
}  // namespace

void Journal::Record(std::string_view event, nlohmann::ordered_json fields) {
    JournalState& s = State();
    if (!s.sink || s.recording) return;
    s.recording = true;
    nlohmann::ordered_json line;
    line["t"] = s.seconds ? s.seconds() : 0.0;
    line["frame"] = s.frame ? s.frame() : 0;
    line["event"] = event;
    if (fields.is_object()) {
        for (auto& [k, v] : fields.items()) line[k] = std::move(v);
    }
    s.sink(line);
    s.recording = false;
}

bool Journal::Enabled() { return static_cast<bool>(State().sink); }

Journal::Sink Journal::SetSink(Sink sink) { return std::exchange(State().sink, std::move(sink)); }

Journal::Clock Journal::SetClock(std::function<double()> gameSeconds, std::function<long long()> frame) {
    Clock previous{std::exchange(State().seconds, std::move(gameSeconds)), std::exchange(State().frame, std::move(frame))};
    return previous;
}

}  // namespace Platform::Engine
