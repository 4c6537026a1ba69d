#include "Platform/Engine/Journal.h"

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

void Journal::SetSink(Sink sink) { State().sink = std::move(sink); }

void Journal::SetClock(std::function<double()> gameSeconds, std::function<long long()> frame) {
    State().seconds = std::move(gameSeconds);
    State().frame = std::move(frame);
}

}  // namespace Platform::Engine
