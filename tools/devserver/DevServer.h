// coverun-devserver: a local stand-in for the maker's servers, on 127.0.0.1 only.
//
//   POST /hallOfFame          hub backend: counts a player's action
//   POST /pre_ads             hub backend: advertisement revenue
//   POST /                    ad-reward registration service: registers a rewarded view
//        each checks "x-api-token" (constant time), decrypts "data" with the client private
//        key, validates the inner record and answers {"user", "data"} with "data" signed by
//        the server private key; 401/415/400/409 answers carry {"error"} and no "data"
//   POST /mp/collect          measurement protocol: checks firebase_app_id and api_secret,
//                             validates the payload, answers 204 whatever the verdict
//   POST /debug/mp/collect    the same checks, answered as {"validationMessages": [...]}
//   POST /analytics/batch     the analytics service's uploads, each event stored once (by its id)
//   GET  /remote-config       the remote-configuration documents
//   GET  /icons/<name>.png    a game icon
//   GET  /records[?path=P&since=ID&limit=N]   what was received, oldest first
//   GET  /records/events[?name=N]             the analytics events stored from uploads
//
// Every request is recorded in SQLite with its verdict. Secrets (the token, the API secret)
// are never recorded or printed. The settings overlay for the game is written on start.
#pragma once

#include <atomic>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "devserver/DevServerOptions.h"
#include "devserver/FaultPlan.h"
#include "devserver/KeyStore.h"
#include "devserver/RecordStore.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace Devserver {

enum class BackendEndpoint;

class DevServer {
public:
    explicit DevServer(DevServerOptions options);
    ~DevServer();
    DevServer(const DevServer&) = delete;
    DevServer& operator=(const DevServer&) = delete;

    // Loads or makes the state, binds the port, writes the overlay and starts serving on a
    // thread of its own. Empty on success, else why it cannot serve.
    std::string Start();
    // Stops serving and waits for the server thread.
    void Stop();
    // Blocks until the server stops (Stop from another thread, or a signal in main).
    void Wait();
    bool Running() const { return running_; }

    int Port() const { return port_; }
    // "http://127.0.0.1:PORT" or "https://127.0.0.1:PORT".
    std::string BaseUrl() const;
    std::filesystem::path OverlayPath() const { return options_.stateDir / "settings_overlay.json"; }
    std::filesystem::path CaFile() const { return caFile_; }
    const KeyStore& Keys() const { return keys_; }
    RecordStore& Records() { return records_; }
    void SetFaults(std::vector<Fault> faults) { faults_.Set(std::move(faults)); }

    // The settings the game needs to talk to this server (what the overlay file holds).
    nlohmann::ordered_json GameSettings() const;

private:
    struct Exchange;
    void Routes();
    // Runs `handler` for one request: faults first, then the handler, then the record.
    void Serve(const httplib::Request& req, httplib::Response& res, void (DevServer::*handler)(Exchange&));
    bool ApplyFaults(Exchange& x);
    void Backend(Exchange& x, BackendEndpoint endpoint);
    void HallOfFame(Exchange& x);
    void AdReward(Exchange& x);
    void AdsRevenue(Exchange& x);
    void Collect(Exchange& x);
    void DebugCollect(Exchange& x);
    void Measurement(Exchange& x, bool debug);
    void AnalyticsBatch(Exchange& x);
    void RemoteConfig(Exchange& x);
    void Icon(Exchange& x);
    void Say(const std::string& line) const;

    DevServerOptions options_;
    KeyStore keys_;
    RecordStore records_;
    FaultPlan faults_;
    nlohmann::ordered_json remoteConfig_;
    std::filesystem::path caFile_;
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    std::atomic<bool> running_{false};
    int port_ = 0;
};

}  // namespace Devserver
