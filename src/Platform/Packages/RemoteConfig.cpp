/*
 * Holds text settings from a remote document in two stages: a fetch fills fetched_, and lookups
 * see those values once Activate has moved them to activated_, with defaults_ behind them.
 * FetchAsync puts local outcomes, such as a cache hit, into the same mutex-guarded inbox that
 * transfers answer to. Poll empties the inbox, ends overdue transfers and lets Complete record the
 * outcome and run the callbacks, so a fetch does not end unless Poll is called. Attempt numbers
 * tie each answer to its fetch. Values and fetch times are kept in a state file between runs.
 */
#include "Platform/Packages/RemoteConfig.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "Platform/Application/BuildSettings.h"
#include "Platform/Application/Paths.h"
#include "Platform/Engine/Log.h"
#include "Platform/Engine/World.h"
#include "Platform/Json/JsonRecord.h"
#include "Platform/Packages/RemoteConfigDocument.h"
#include "Platform/Packages/RemoteConfigFileTransport.h"
#include "Platform/Packages/RemoteConfigHttpTransport.h"
#include "Platform/Packages/RemoteConfigPump.h"
#include "Platform/Prefs/AtomicFile.h"
#include "Platform/Prefs/StoreFile.h"
#include "Platform/Web/Redactor.h"

namespace Platform::Packages {

using Engine::Log;

namespace {

constexpr const char* LOG = "[Remote Config] ";

std::string DecimalSeconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", seconds);
    return text;
}

// The test is case-sensitive, and an address with neither prefix goes to the file transport unless
// one was injected.
bool IsHttp(const std::string& address) { return address.rfind("http://", 0) == 0 || address.rfind("https://", 0) == 0; }

nlohmann::json ValuesJson(const RemoteConfig::Values& values) {
    nlohmann::json out = nlohmann::json::object();
    for (const auto& [k, v] : values) out[k] = v;
    return out;
}

// One value that is not a text rejects the whole object, so a partial set is never taken. An empty
// object is valid and gives an empty map.
std::optional<RemoteConfig::Values> ValuesFrom(const nlohmann::json& j) {
    if (!j.is_object()) return std::nullopt;
    RemoteConfig::Values out;
    for (const auto& [k, v] : j.items()) {
        if (!v.is_string()) return std::nullopt;
        out[k] = v.get<std::string>();
    }
    return out;
}

// Compares against ToString, so the spellings exist once; a new status must also be added to this
// list or its saved form will not load.
std::optional<RemoteConfigFetchStatus> StatusFrom(const std::string& s) {
    for (auto st : {RemoteConfigFetchStatus::NoFetchYet, RemoteConfigFetchStatus::Success, RemoteConfigFetchStatus::Failure,
                    RemoteConfigFetchStatus::Throttled}) {
        if (s == ToString(st)) return st;
    }
    return std::nullopt;
}

}  // namespace

// These texts are written to the state file. Changing one makes LoadState refuse files that hold
// the old spelling.
const char* ToString(RemoteConfigFetchStatus status) {
    switch (status) {
        case RemoteConfigFetchStatus::NoFetchYet: return "no_fetch_yet";
        case RemoteConfigFetchStatus::Success: return "success";
        case RemoteConfigFetchStatus::Failure: return "failure";
        case RemoteConfigFetchStatus::Throttled: return "throttled";
    }
    return "failure";
}

// One fetch outcome on its way to Complete. Which fields matter depends on the kind: values for
// Fetched, error for Failed and Refused, retryAfter for the two throttled kinds.
struct RemoteConfig::Completed {
    enum class Kind { Fetched, Failed, Refused, Throttled, Cached, ThrottledLocally, NoAddress, TimedOut } kind = Kind::Failed;
    std::uint64_t attempt = 0;
    Values values;
    std::string error;
    std::int64_t retryAfter = 0;
    std::string address;
};

// Held by shared_ptr so that a transport callback can keep a weak reference and find out whether
// the inbox still exists. Push takes the lock because an answer may come from a worker thread.
struct RemoteConfig::Inbox {
    std::mutex mutex;
    std::deque<Completed> items;
    void Push(Completed c) {
        std::lock_guard lock(mutex);
        items.push_back(std::move(c));
    }
};

RemoteConfig& RemoteConfig::Instance() {
    static RemoteConfig service;
    return service;
}

RemoteConfig::RemoteConfig() : inbox_(std::make_shared<Inbox>()) {}

RemoteConfig::~RemoteConfig() = default;

// ---- Set-up -------------------------------------------------------------------------------

void RemoteConfig::SetAddress(std::string address) {
    address_ = std::move(address);
    // An empty address counts as set too, so Load does not replace it with the build setting.
    addressSet_ = true;
}

void RemoteConfig::SetTransport(std::shared_ptr<RemoteConfigTransport> transport) { transport_ = std::move(transport); }

void RemoteConfig::SetDefaults(Values defaults) { defaults_ = std::move(defaults); }

// Replaces the values and fetch times in memory, not just the path, because LoadState clears them
// before it reads.
void RemoteConfig::SetStateFile(std::filesystem::path file) {
    stateFile_ = std::move(file);
    stateLoaded_ = true;
    LoadState();
}

void RemoteConfig::SetClock(std::function<std::int64_t()> nowUnixSeconds) { clock_ = std::move(nowUnixSeconds); }

void RemoteConfig::SetMonotonicClock(std::function<double()> nowSeconds) { monotonicClock_ = std::move(nowSeconds); }

void RemoteConfig::SetFetchTimeout(double seconds) {
    // Set even for a bad value, so Load does not read the setting and warn again at each fetch.
    timeoutSet_ = true;
    if (std::isfinite(seconds) && seconds > 0) {
        fetchTimeoutSeconds_ = seconds;
        return;
    }
    Log::Warning(std::string(LOG) + "A fetch timeout must be a positive number of seconds; it stays " + DecimalSeconds(fetchTimeoutSeconds_) + " s");
}

// Used for transfer deadlines, since steady_clock does not move when the system time is corrected.
// Times kept in the state file come from Now, as steady readings mean nothing after a restart.
double RemoteConfig::MonotonicNow() const {
    if (monotonicClock_) return monotonicClock_();
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::int64_t RemoteConfig::Now() const {
    if (clock_) return clock_();
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

// Fills in what no setter has supplied. Each step raises its own flag, so repeated calls from
// FetchAsync cost three tests.
void RemoteConfig::Load() {
    if (!stateLoaded_) SetStateFile(Application::Paths::DataDir() / "remote_config_state.json");
    if (!addressSet_) SetAddress(Application::BuildSettings::Get("remote_config_url"));
    if (!timeoutSet_) {
        const std::string text = Application::BuildSettings::Get(FETCH_TIMEOUT_SETTING);
        double seconds = DEFAULT_FETCH_TIMEOUT_SECONDS;
        if (!text.empty()) {
            char* end = nullptr;
            // strtod stops at the first character it cannot use: "20s" leaves end at the "s", and
            // the mismatch turns the whole text into -1 instead of accepting 20.
            seconds = std::strtod(text.c_str(), &end);
            if (end != text.c_str() + text.size()) seconds = -1;  // reported by SetFetchTimeout
        }
        SetFetchTimeout(seconds);
    }
}

void RemoteConfig::LoadState() {
    // Cleared first, so an empty path or a refused document leaves empty values and not those of
    // an earlier file.
    activated_.clear();
    fetched_.reset();
    info_ = {};
    if (stateFile_.empty()) return;
    // The lambda returns the reason for refusing the document, or an empty text to accept it.
    Prefs::StoreFile::Load(stateFile_, "[Remote Config]:", [&](const nlohmann::json& doc) -> std::string {
        if (!doc.is_object()) return "it is not a JSON object";
        auto activated = ValuesFrom(doc.value("activated", nlohmann::json::object()));
        if (!activated) return "\"activated\" must be an object of texts";
        std::optional<Values> fetched;
        if (doc.contains("fetched")) {
            fetched = ValuesFrom(doc["fetched"]);
            if (!fetched) return "\"fetched\" must be an object of texts";
        }
        RemoteConfigFetchInfo info;
        if (doc.contains("lastFetchStatus")) {
            const auto status = doc["lastFetchStatus"].is_string() ? StatusFrom(doc["lastFetchStatus"].get<std::string>()) : std::nullopt;
            if (!status) return "\"lastFetchStatus\" is not a fetch status";
            info.lastFetchStatus = *status;
        }
        for (auto [name, field] : {std::pair{"lastFetchTime", &info.lastFetchTime}, std::pair{"lastSuccessfulFetchTime", &info.lastSuccessfulFetchTime},
                                   std::pair{"throttledEndTime", &info.throttledEndTime}}) {
            if (!doc.contains(name)) continue;
            if (!doc[name].is_number_integer()) return std::string("\"") + name + "\" must be Unix seconds";
            *field = doc[name].get<std::int64_t>();
        }
        // Members are assigned after all checks have passed, so one bad field cannot leave a
        // half-loaded state.
        activated_ = std::move(*activated);
        fetched_ = std::move(fetched);
        info_ = info;
        return {};
    });
}

void RemoteConfig::SaveState() const {
    if (stateFile_.empty()) return;
    nlohmann::json doc = nlohmann::json::object();
    doc["activated"] = ValuesJson(activated_);
    // Left out when nothing waits for activation, which lets LoadState tell that case from a
    // fetched document without values.
    if (fetched_) doc["fetched"] = ValuesJson(*fetched_);
    doc["lastFetchStatus"] = ToString(info_.lastFetchStatus);
    doc["lastFetchTime"] = info_.lastFetchTime;
    doc["lastSuccessfulFetchTime"] = info_.lastSuccessfulFetchTime;
    doc["throttledEndTime"] = info_.throttledEndTime;
    const std::string text = Platform::Json::DumpCompact(doc);
    // Checked before writing, so the earlier file stays whole; the new values still apply in
    // memory for this run.
    if (text.size() > MAX_STATE_BYTES) {
        Log::Error(std::string(LOG) + "The configuration to keep holds " + std::to_string(text.size()) + " bytes, more than the " +
                   std::to_string(MAX_STATE_BYTES) + " kept; it is not written and the next run starts from the one kept before");
        return;
    }
    if (const Prefs::FileResult r = Prefs::AtomicFile::Write(stateFile_, text); !r) {
        Log::Error(std::string(LOG) + "Cannot keep the activated configuration: " + r.error);
    }
}

// ---- Operations ---------------------------------------------------------------------------

std::shared_ptr<RemoteConfigTransport> RemoteConfig::TransportFor(const std::string& address) {
    // An injected transport wins for any address, http or not.
    if (transport_) return transport_;
    if (IsHttp(address)) {
        // Kept as a member because Poll has to drive it; the file transport below is made anew for
        // each fetch and is not polled.
        if (!http_) http_ = std::make_shared<RemoteConfigHttpTransport>();
        return http_;
    }
    return std::make_shared<RemoteConfigFileTransport>();
}

void RemoteConfig::FetchAsync(std::int64_t cacheExpirationSeconds, FetchCallback done) {
    Load();
    if (Engine::World* world = Engine::World::CurrentOrNull()) world->Service<RemoteConfigPump>();
    if (done) waiting_.push_back(std::move(done));
    // A call during a running fetch joins it: its callback gets that fetch's result, and its own
    // cache expiration is ignored.
    if (inFlight_) return;
    inFlight_ = true;
    ++attempt_;
    attemptUsesTransport_ = false;

    const std::int64_t now = Now();
    Completed local;
    local.attempt = attempt_;
    local.address = address_;
    // Tested before the cache and the address, so an expiration of 0 does not get round a
    // throttle. With an end time of 1000 and now at 940, retryAfter is 60.
    if (info_.throttledEndTime > now) {
        local.kind = Completed::Kind::ThrottledLocally;
        local.retryAfter = info_.throttledEndTime - now;
        inbox_->Push(std::move(local));
        return;
    }
    // Zero or less forces a fetch. With the last success at 1000 and an expiration of 3600, a call
    // at 4000 is answered from the cache and one at 4600 is not.
    if (cacheExpirationSeconds > 0 && info_.lastSuccessfulFetchTime > 0 && now - info_.lastSuccessfulFetchTime < cacheExpirationSeconds) {
        local.kind = Completed::Kind::Cached;
        inbox_->Push(std::move(local));
        return;
    }
    if (address_.empty()) {
        local.kind = Completed::Kind::NoAddress;
        inbox_->Push(std::move(local));
        return;
    }
    // A file is read and parsed on a worker; an http document is parsed when its transfer ends
    // (the real documents are a few kilobytes).
    std::weak_ptr<Inbox> inbox = inbox_;
    const std::string address = address_;
    const std::uint64_t attempt = attempt_;
    // Deadline and flag are set before Fetch is called. Local outcomes leave the flag false, so
    // they cannot time out while waiting in the inbox.
    attemptUsesTransport_ = true;
    attemptDeadline_ = MonotonicNow() + fetchTimeoutSeconds_;
    // The callback captures copies and a weak inbox but not this, so it touches no member of the
    // service from another thread.
    TransportFor(address)->Fetch(address, MAX_DOCUMENT_BYTES, [inbox, address, attempt](RemoteConfigResponse response) {
        Completed c;
        c.attempt = attempt;
        c.address = address;
        c.error = std::move(response.error);
        switch (response.outcome) {
            case RemoteConfigResponse::Outcome::Ok: {
                std::string error;
                if (std::optional<Values> values = RemoteConfigDocument::Parse(response.body, error)) {
                    c.kind = Completed::Kind::Fetched;
                    c.values = std::move(*values);
                } else {
                    c.kind = Completed::Kind::Refused;
                    c.error = std::move(error);
                }
                break;
            }
            case RemoteConfigResponse::Outcome::Throttled:
                c.kind = Completed::Kind::Throttled;
                // Without a positive wait from the server the default applies, so the throttle
                // does not end at once.
                c.retryAfter = response.retryAfterSeconds > 0 ? response.retryAfterSeconds : DEFAULT_THROTTLE_SECONDS;
                break;
            case RemoteConfigResponse::Outcome::Failed: c.kind = Completed::Kind::Failed; break;
        }
        // The lock fails when the inbox has been replaced or destroyed, and the answer is then
        // dropped.
        if (auto target = inbox.lock()) target->Push(std::move(c));
    });
}

int RemoteConfig::Poll() {
    if (transport_) transport_->Poll();
    if (http_) http_->Poll();
    std::deque<Completed> items;
    {
        // The items are swapped out so that Complete runs without the lock. A callback may call
        // FetchAsync, which can push to this inbox and would otherwise lock the same mutex twice;
        // its item waits for the next Poll.
        std::lock_guard lock(inbox_->mutex);
        items.swap(inbox_->items);
    }
    int applied = 0;
    for (Completed& c : items) {
        // A transfer that timed out already ended its fetch; its answer comes too late.
        if (!inFlight_ || c.attempt != attempt_) continue;
        Complete(std::move(c));
        ++applied;
    }
    // Tested after the inbox, so an answer that is already there wins over a deadline that has
    // just passed.
    if (inFlight_ && attemptUsesTransport_ && MonotonicNow() >= attemptDeadline_) {
        Completed late;
        late.kind = Completed::Kind::TimedOut;
        late.attempt = attempt_;
        late.address = address_;
        Complete(std::move(late));
        ++applied;
    }
    return applied;
}

void RemoteConfig::Complete(Completed c) {
    using Kind = Completed::Kind;
    const std::int64_t now = Now();
    const std::string where = Web::Redactor::Address(c.address);
    // Failed, Refused, NoAddress and TimedOut keep this starting value.
    RemoteConfigFetchStatus status = RemoteConfigFetchStatus::Failure;
    switch (c.kind) {
        case Kind::Fetched:
            Log::Info(std::string(LOG) + "Fetched " + std::to_string(c.values.size()) + " values from " + where);
            // Replaces an earlier fetched set that was never activated; lookups do not change
            // until Activate.
            fetched_ = std::move(c.values);
            status = RemoteConfigFetchStatus::Success;
            info_.lastSuccessfulFetchTime = now;
            break;
        case Kind::Cached: status = RemoteConfigFetchStatus::Success; break;
        case Kind::Failed: Log::Warning(std::string(LOG) + "The fetch from " + where + " failed: " + c.error + "; the current values stay"); break;
        case Kind::Refused:
            Log::Warning(std::string(LOG) + "The document from " + where + " was refused: " + c.error + "; the current values stay");
            break;
        case Kind::Throttled:
            Log::Warning(std::string(LOG) + "The server throttled the fetch from " + where + "; the next fetch waits " + std::to_string(c.retryAfter) + " s");
            // Stored as an absolute time so that the throttle outlasts a restart: 120 s received
            // at 5000 blocks fetches until 5120.
            info_.throttledEndTime = now + c.retryAfter;
            status = RemoteConfigFetchStatus::Throttled;
            break;
        case Kind::ThrottledLocally:
            Log::Info(std::string(LOG) + "Fetch skipped: throttled for " + std::to_string(c.retryAfter) + " more seconds");
            status = RemoteConfigFetchStatus::Throttled;
            break;
        case Kind::NoAddress: Log::Info(std::string(LOG) + "No remote_config_url is set; the values in force stay"); break;
        case Kind::TimedOut:
            Log::Warning(std::string(LOG) + "The fetch from " + where + " had no answer after " + DecimalSeconds(fetchTimeoutSeconds_) +
                         " s; the current values stay");
            break;
    }
    // A cache hit or a local throttle leaves the last real attempt on record and saves a file
    // write. A missing address is recorded as a failure.
    if (c.kind != Kind::Cached && c.kind != Kind::ThrottledLocally) {
        info_.lastFetchStatus = status;
        info_.lastFetchTime = now;
        SaveState();
    }
    // The flags are cleared and the callbacks taken out before any runs, so a callback can start a
    // new fetch, and what it queues is left for that fetch.
    inFlight_ = false;
    attemptUsesTransport_ = false;
    std::vector<FetchCallback> callbacks;
    callbacks.swap(waiting_);
    for (auto& cb : callbacks) cb(status);
}

bool RemoteConfig::Activate() {
    if (!fetched_) return false;
    // The whole map is replaced, so a key missing from the new document falls back to its default.
    activated_ = std::move(*fetched_);
    // A moved-from optional still holds a value. Without the reset a second Activate would replace
    // the active values with the leftover map.
    fetched_.reset();
    SaveState();
    return true;
}

// An activated empty text counts as found and hides the default. The pointer leads into the maps
// and lasts until they change, which is why GetValue returns a copy.
const std::string* RemoteConfig::FindValue(std::string_view key) const {
    if (const auto it = activated_.find(key); it != activated_.end()) return &it->second;
    if (const auto it = defaults_.find(key); it != defaults_.end()) return &it->second;
    return nullptr;
}

std::optional<std::string> RemoteConfig::GetValue(std::string_view key) const {
    const std::string* v = FindValue(key);
    return v ? std::optional<std::string>(*v) : std::nullopt;
}

RemoteConfigFetchInfo RemoteConfig::Info() const { return info_; }

void RemoteConfig::ResetForTests() {
    // Settles what has already arrived, which may still run waiting callbacks.
    Poll();
    // A new inbox cuts off older transfers. This matters because attempt_ restarts at 0, and a
    // late answer could otherwise carry the number of a new fetch.
    inbox_ = std::make_shared<Inbox>();
    addressSet_ = stateLoaded_ = timeoutSet_ = false;
    fetchTimeoutSeconds_ = DEFAULT_FETCH_TIMEOUT_SECONDS;
    monotonicClock_ = nullptr;
    attempt_ = 0;
    attemptUsesTransport_ = false;
    address_.clear();
    defaults_.clear();
    activated_.clear();
    fetched_.reset();
    info_ = {};
    stateFile_.clear();
    transport_.reset();
    http_.reset();
    clock_ = nullptr;
    inFlight_ = false;
    // Callbacks still waiting here are dropped without being called.
    waiting_.clear();
}

}  // namespace Platform::Packages
