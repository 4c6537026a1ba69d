// The remote-configuration service: fetch the document of key texts from an address (a file
// or an http(s) address) with a cache expiry, activate what was fetched, and read a key's
// value as text. The activated values and the fetch information are kept across runs in the
// data directory; the shipped defaults (data/remote_config.json) answer for keys that were
// never activated.
//
// Threads: everything here is main-thread only. A fetch runs on a worker of its transport;
// its result waits in a queue until Poll() (called every frame by the world's pump, installed
// by the first fetch inside a world) applies it and calls the fetch's callback.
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

    static constexpr std::size_t kMaxDocumentBytes = 1 << 20;  // the real documents are a few kilobytes
    static constexpr std::int64_t kDefaultThrottleSeconds = 60;  // when a 429 gives no Retry-After

    // The game's service: state in Paths::DataDir()/remote_config_state.json, defaults from
    // Paths::AssetsDir()/remote_config.json, address from the build setting "remote_config_url",
    // all taken at first use.
    static RemoteConfig& Instance();

    RemoteConfig();
    ~RemoteConfig();
    RemoteConfig(const RemoteConfig&) = delete;
    RemoteConfig& operator=(const RemoteConfig&) = delete;

    // ---- Set-up ----------------------------------------------------------------------------
    void SetAddress(std::string address);
    // Replaces the transport chosen by the address (a file path or file:// address: the file
    // transport; http and https: the curl transport).
    void SetTransport(std::shared_ptr<RemoteConfigTransport> transport);
    void SetDefaults(Values defaults);
    // False, with one log line, when the file is missing or is not such a document.
    bool LoadDefaults(const std::filesystem::path& file);
    // Where the activated values are kept; loads what is there now (a damaged file is set
    // aside and the service starts empty).
    void SetStateFile(std::filesystem::path file);
    // Unix seconds; the system clock unless replaced.
    void SetClock(std::function<std::int64_t()> nowUnixSeconds);

    // ---- Operations ------------------------------------------------------------------------
    // Fetches unless the last successful fetch is younger than `cacheExpirationSeconds` (0:
    // always fetch) or the server's throttle has not ended. `done` runs on the main thread from
    // Poll, exactly once, also when no transfer was needed. A fetch asked for while one is in
    // flight joins it.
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

    // Applies finished fetches and calls their callbacks; returns how many were applied.
    int Poll();

    // Back to a service that has loaded nothing (the next use loads from the paths again).
    void ResetForTests();

private:
    struct Completed;
    struct Inbox;

    void EnsureLoaded() const;
    void LoadState();
    void SaveState() const;
    void Complete(Completed c);
    std::shared_ptr<RemoteConfigTransport> TransportFor(const std::string& address) const;
    std::int64_t Now() const;

    std::shared_ptr<Inbox> inbox_;
    mutable bool addressSet_ = false;
    mutable bool defaultsLoaded_ = false;
    mutable bool stateLoaded_ = false;
    mutable std::string address_;
    mutable Values defaults_;
    mutable Values activated_;
    mutable std::optional<Values> fetched_;  // fetched, not yet activated
    mutable RemoteConfigFetchInfo info_;
    mutable std::filesystem::path stateFile_;
    std::shared_ptr<RemoteConfigTransport> transport_;
    std::function<std::int64_t()> clock_;
    bool inFlight_ = false;
    std::vector<FetchCallback> waiting_;
};

}  // namespace Platform::Packages
