// The remote-configuration service: fetch the document of key texts from an address (a file
// or an http(s) address) with a cache expiry, activate what was fetched, and read a key's
// value as text. The activated values and the fetch information are kept across runs in the
// data directory. A key that was never activated has no value (unless in-app defaults were
// registered with SetDefaults; the game registers none, so its readers fall back to their own
// typed defaults). The document shipped in data/ is what the devserver serves, never read here.
//
// Load() reads the kept state and the address once, explicitly, at start-up; reads before it
// see an empty service. A fetch loads first if nobody did.
//
// Threads: everything here is main-thread only. An http(s) fetch runs on the web layer's
// client, a file is read on a worker; the result waits in a queue until Poll() (called every
// frame by the world's pump, installed by the first fetch inside a world) applies it and calls
// the fetch's callback.
//
// A fetch that fails, is throttled or brings a document that is not a JSON object of keys
// leaves the fetched and activated values as they were and logs one line.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Packages/RemoteConfigTransport.h"

namespace Platform::Packages {

enum class RemoteConfigFetchStatus { NoFetchYet, Success, Failure, Throttled };
const char* ToString(RemoteConfigFetchStatus status);

struct RemoteConfigFetchInfo {
    RemoteConfigFetchStatus lastFetchStatus = RemoteConfigFetchStatus::NoFetchYet;
    std::int64_t lastFetchTime = 0;            // Unix seconds of the last completed fetch, 0 for none
    std::int64_t lastSuccessfulFetchTime = 0;  // Unix seconds, 0 for none
    std::int64_t throttledEndTime = 0;         // Unix seconds; fetches before it are throttled at once
};

class RemoteConfig {
public:
    using Values = std::map<std::string, std::string, std::less<>>;
    using FetchCallback = std::function<void(RemoteConfigFetchStatus)>;

    static constexpr std::size_t MAX_DOCUMENT_BYTES = 1 << 20;  // the real documents are a few kilobytes
    static constexpr std::int64_t DEFAULT_THROTTLE_SECONDS = 60;  // when a 429 gives no Retry-After
    // The kept state holds the activated and the fetched document; anything larger was not
    // written by a server of ours and is not kept (one error line says so).
    static constexpr std::size_t MAX_STATE_BYTES = 4 * MAX_DOCUMENT_BYTES;
    // How long a fetch may take before it ends as failed, in seconds of real time: the start-up
    // waits for the fetch behind the loading screen, so this bounds the player's wait. A cold
    // start over a slow mobile link (radio wake-up, DNS, TLS handshake, a few kilobytes) takes
    // a few seconds; ten leaves margin without keeping the player long in front of a cover.
    // The build setting "remote_config_fetch_timeout_seconds" overrides it.
    static constexpr double DEFAULT_FETCH_TIMEOUT_SECONDS = 10.0;
    static constexpr const char* FETCH_TIMEOUT_SETTING = "remote_config_fetch_timeout_seconds";

    // The game's service. Load() takes its state from Paths::DataDir()/remote_config_state.json,
    // its address from the build setting "remote_config_url" and its fetch timeout from
    // FETCH_TIMEOUT_SETTING.
    static RemoteConfig& Instance();

    RemoteConfig();
    ~RemoteConfig();
    RemoteConfig(const RemoteConfig&) = delete;
    RemoteConfig& operator=(const RemoteConfig&) = delete;

    // ---- Set-up ----------------------------------------------------------------------------
    void SetAddress(std::string address);
    // Replaces the transport chosen by the address (a file path or file:// address: the file
    // transport; http and https: the web layer's client).
    void SetTransport(std::shared_ptr<RemoteConfigTransport> transport);
    // In-app defaults: values for keys that were never activated.
    void SetDefaults(Values defaults);
    // Where the activated values are kept; loads what is there now (a damaged file is set
    // aside and the service starts empty).
    void SetStateFile(std::filesystem::path file);
    // Whatever of state file, address and fetch timeout was not set yet, from the game's paths
    // and build settings. Called once at start-up; again, it changes nothing.
    void Load();
    bool IsLoaded() const { return stateLoaded_ && addressSet_ && timeoutSet_; }
    // Seconds of real time a fetch may take; a value that is not a positive number keeps the
    // current one.
    void SetFetchTimeout(double seconds);
    double FetchTimeout() const { return fetchTimeoutSeconds_; }
    // Unix seconds; the system clock unless replaced.
    void SetClock(std::function<std::int64_t()> nowUnixSeconds);
    // Seconds of a monotonic clock, for the fetch timeout; the steady clock unless replaced.
    void SetMonotonicClock(std::function<double()> nowSeconds);

    // ---- Operations ------------------------------------------------------------------------
    // Fetches unless the last successful fetch is younger than `cacheExpirationSeconds` (0:
    // always fetch) or the server's throttle has not ended. `done` runs on the main thread from
    // Poll, exactly once, also when no transfer was needed. A fetch asked for while one is in
    // flight joins it. A transfer that has not answered within the fetch timeout ends as a
    // failure (its late answer is dropped).
    void FetchAsync(std::int64_t cacheExpirationSeconds, FetchCallback done);
    // Makes the last fetched values the active ones; true when there were fetched values not
    // yet activated.
    bool Activate();
    // The activated value of `key`, else its default, else none.
    std::optional<std::string> GetValue(std::string_view key) const;
    // The same without a copy; valid until the next Activate, SetDefaults or reset.
    const std::string* FindValue(std::string_view key) const;
    RemoteConfigFetchInfo Info() const;
    bool FetchInFlight() const { return inFlight_; }

    // Applies finished fetches (and a fetch past its timeout) and calls their callbacks;
    // returns how many were applied.
    int Poll();

    // Back to a service that has loaded nothing (the next use loads from the paths again).
    void ResetForTests();

private:
    struct Completed;
    struct Inbox;

    void LoadState();
    void SaveState() const;
    void Complete(Completed c);
    std::shared_ptr<RemoteConfigTransport> TransportFor(const std::string& address);
    std::int64_t Now() const;
    double MonotonicNow() const;

    std::shared_ptr<Inbox> inbox_;
    bool addressSet_ = false;
    bool stateLoaded_ = false;
    bool timeoutSet_ = false;
    std::string address_;
    Values defaults_;
    Values activated_;
    std::optional<Values> fetched_;  // fetched, not yet activated
    RemoteConfigFetchInfo info_;
    std::filesystem::path stateFile_;
    std::shared_ptr<RemoteConfigTransport> transport_;
    std::shared_ptr<RemoteConfigTransport> http_;  // kept: its requests live in it until they end
    std::function<std::int64_t()> clock_;
    std::function<double()> monotonicClock_;
    double fetchTimeoutSeconds_ = DEFAULT_FETCH_TIMEOUT_SECONDS;
    bool inFlight_ = false;
    std::uint64_t attempt_ = 0;      // the transfer in flight; answers of older ones are dropped
    double attemptDeadline_ = 0.0;   // monotonic seconds at which the transfer in flight times out
    bool attemptUsesTransport_ = false;
    std::vector<FetchCallback> waiting_;
};

}  // namespace Platform::Packages
