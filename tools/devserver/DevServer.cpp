#include "devserver/DevServer.h"

#include <httplib.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdio>
#include <iostream>

#include "devserver/BackendValidator.h"
#include "devserver/ConnectionPool.h"
#include "devserver/IconPainter.h"
#include "devserver/MeasurementValidator.h"
#include "devserver/PrivateFile.h"
#include "devserver/RemoteConfigDocuments.h"
#include "devserver/TlsCertificate.h"
#include "devserver/WireCrypto.h"

// Sections: set-up and lifetime; one request (faults, records); hub backend; measurement
// protocol; analytics uploads; documents and icons; record views.

namespace Devserver {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;
using Clock = std::chrono::steady_clock;

// The state of one request, living on Serve's stack. It refers to the library's request and
// response, so it must not outlive the call. The start time comes from the steady clock, so a
// change of the system time cannot distort the measured duration.
struct DevServer::Exchange {
    const httplib::Request& req;
    httplib::Response& res;
    Record record;
    Clock::time_point start = Clock::now();
};

namespace {

constexpr std::size_t kMaxRequestBytes = 1 << 20;
constexpr int kIconPixels = 192;
constexpr std::size_t kMaxBatchEvents = 500;
// Connections served at once, idle ones included; more wait for a worker. Each is a thread.
constexpr std::size_t kMaxConnectionWorkers = 4096;

double UnixNow() { return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count(); }

void Answer(httplib::Response& res, int status, const Json& body) {
    res.status = status;
    res.set_content(body.dump(), "application/json");
}

// Puts the same reason into the record and the answer. It doesn't store the record; Serve does
// that after the handler returns, so handlers must return right after calling this.
void Refuse(httplib::Response& res, Record& record, int status, const char* verdict, const std::string& why) {
    record.verdict = verdict;
    record.detail = why;
    Answer(res, status, {{"error", why}});
}

// Text that is not JSON is shown as a JSON string instead of failing the whole listing; an empty
// body becomes "".
Json BodyJson(const std::string& text) {
    Json j = Json::parse(text, nullptr, false);
    return j.is_discarded() ? Json(text) : j;
}

bool IsHex32(const std::string& s) {
    if (s.size() != 32) return false;
    for (char c : s) {
        // Both letter cases pass. The cast is needed because isxdigit is undefined for negative
        // char values.
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

}  // namespace

// ---- Set-up and lifetime ------------------------------------------------------------------

DevServer::DevServer(DevServerOptions options) : options_(std::move(options)) {}

// Destroying a std::thread that is still joinable would terminate the process, so the thread is
// joined first.
DevServer::~DevServer() { Stop(); }

void DevServer::Say(const std::string& line) const {
    if (!options_.quiet) std::cout << line << std::endl;
}

// Meaningful only once port_ holds the bound port, so Start calls it, directly or through
// GameSettings, after binding.
std::string DevServer::BaseUrl() const { return std::string(options_.tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_); }

// Gathers what a game needs to reach this server: addresses, credentials and the public halves of
// both key pairs. The paths must match those in Routes. ca_file is empty without TLS.
Json DevServer::GameSettings() const {
    const auto& s = keys_.GetSecrets();
    const std::string base = BaseUrl();
    return {{"hub_backend_url", base},
            {"ad_reward_url", base + "/"},
            {"api_token", s.apiToken},
            {"client_public_key", keys_.ClientPublicPem()},
            {"server_public_key", keys_.ServerPublicPem()},
            {"measurement_endpoint", base + "/mp/collect"},
            {"firebase_app_id", s.firebaseAppId},
            {"api_secret", s.apiSecret},
            {"remote_config_url", base + "/remote-config"},
            {"analytics_collector_url", base + "/analytics/batch"},
            {"ca_file", caFile_.string()}};
}

// Returns an empty string on success, otherwise the reason. The order matters: keys before the
// settings that quote them, binding before any address is built, and the accept thread last, when
// everything a handler uses is ready.
std::string DevServer::Start() {
    if (running_) return "already running";
    Say("State directory: " + options_.stateDir.string());
    if (std::string e = keys_.Open(options_.stateDir, options_.keyBits, [this](const std::string& line) { Say(line); }); !e.empty()) return e;
    if (std::string e = records_.Open(options_.stateDir / "records.sqlite"); !e.empty()) return e;
    // A configured file is loaded before binding, so an unusable one ends the start early. The
    // built-in document has to wait, because it contains the server's address.
    if (!options_.remoteConfigFile.empty()) {
        std::string error;
        remoteConfig_ = RemoteConfigDocuments::Load(options_.remoteConfigFile, error);
        if (remoteConfig_.is_null()) return error;
    }
    if (options_.tls) {
        std::string error;
        const TlsCertificate::Files files = TlsCertificate::Ensure(options_.stateDir, error);
        if (!error.empty()) return error;
        server_ = std::make_unique<httplib::SSLServer>(files.certificate.c_str(), files.privateKey.c_str());
        caFile_ = files.certificate;
    } else {
        server_ = std::make_unique<httplib::Server>();
        caFile_.clear();
    }
    if (!server_->is_valid()) return "the server could not be set up (TLS files unusable?)";
    const auto warm = static_cast<std::size_t>(options_.threads);
    // The library calls this when it begins to listen and owns the pool it gets back.
    server_->new_task_queue = [warm] { return new ConnectionPool(warm, kMaxConnectionWorkers); };
    server_->set_payload_max_length(kMaxRequestBytes);
    // A slow or silent client gives its worker back after these; the pool takes the rest.
    server_->set_read_timeout(5, 0);
    server_->set_write_timeout(5, 0);
    server_->set_keep_alive_timeout(3);
    server_->set_keep_alive_max_count(1000);
    server_->set_tcp_nodelay(true);
    // The library listens with a backlog of 5, so a burst of connections (50 requests at once)
    // would wait out SYN retransmits; the socket is noted here and its backlog widened below.
    int listening = -1;
    // Replaces the library's own socket options, hence the explicit SO_REUSEADDR. It writes to a
    // local variable of Start, so it may run only while the bind calls below are in progress.
    server_->set_socket_options([&listening](socket_t sock) {
        int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        listening = sock;
    });
    Routes();

    // Port 0 lets the system pick a free port, and the result is the one chosen. Both branches
    // report failure as a value that is not positive.
    if (options_.port == 0) {
        port_ = server_->bind_to_any_port("127.0.0.1");
    } else {
        port_ = server_->bind_to_port("127.0.0.1", options_.port) ? options_.port : -1;
    }
    if (port_ <= 0) return "cannot listen on 127.0.0.1:" + std::to_string(options_.port);
    // On Linux, a second listen on a listening socket just changes its backlog.
    if (listening >= 0) ::listen(listening, SOMAXCONN);

    if (options_.remoteConfigFile.empty()) remoteConfig_ = RemoteConfigDocuments::Defaults(BaseUrl());
    // The file contains the API token and secret, hence the owner-only mode. It is written after
    // binding because it quotes the real port, which differs from the option when that is 0.
    if (std::string e = PrivateFile::Write(OverlayPath(), GameSettings().dump(2) + "\n", 0600); !e.empty()) return e;
    faults_.Set(options_.faults);

    // Set before the thread exists, because the thread clears it when the loop ends. Set
    // afterwards, it could overwrite that and leave a dead server marked as running.
    running_ = true;
    thread_ = std::thread([this] {
        server_->listen_after_bind();
        running_ = false;
    });
    // Stop only takes effect once the accept loop runs; a Stop right after Start must not miss it.
    for (int i = 0; i < 5000 && !server_->is_running() && running_; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    for (const auto& f : options_.faults) Say("Fault on demand: " + f.Text());
    Say("Listening on " + BaseUrl());
    Say("Settings for the game: " + OverlayPath().string() + "  (coverun --settings " + OverlayPath().string() + ")");
    return {};
}

// The guards let this run before Start and again after an earlier Stop, as happens when the
// destructor follows an explicit call.
void DevServer::Stop() {
    if (server_) server_->stop();
    if (thread_.joinable()) thread_.join();
    running_ = false;
}

// Blocks until the accept loop ends. The join leaves the thread no longer joinable, so a later
// Stop skips its own join.
void DevServer::Wait() {
    if (thread_.joinable()) thread_.join();
}

void DevServer::Routes() {
    // Wraps a handler so that its requests pass through Serve. The inner lambda copies the member
    // pointer, since it is called long after route has returned.
    auto route = [this](void (DevServer::*handler)(Exchange&)) {
        return [this, handler](const httplib::Request& req, httplib::Response& res) { Serve(req, res, handler); };
    };
    server_->Post("/hallOfFame", route(&DevServer::HallOfFame));
    server_->Post("/pre_ads", route(&DevServer::AdsRevenue));
    server_->Post("/", route(&DevServer::AdReward));
    server_->Post("/mp/collect", route(&DevServer::Collect));
    server_->Post("/debug/mp/collect", route(&DevServer::DebugCollect));
    server_->Post("/analytics/batch", route(&DevServer::AnalyticsBatch));
    server_->Get("/remote-config", route(&DevServer::RemoteConfig));
    // The captured name has 1 to 100 characters and cannot contain a slash. For /icons/a.b.png it
    // is "a.b", which Icon reads as the first match.
    server_->Get(R"(/icons/([A-Za-z0-9._-]{1,100})\.png)", route(&DevServer::Icon));

    server_->Get("/records", [this](const httplib::Request& req, httplib::Response& res) {
        const std::string path = req.get_param_value("path");
        std::int64_t since = 0;
        int limit = 1000;
        try {
            if (req.has_param("since")) since = std::stoll(req.get_param_value("since"));
            // Out-of-range limits are clamped, not refused: 0 becomes 1 and 200000 becomes 100000.
            // Text without a leading number makes stoi throw, which leads to the 400 below.
            if (req.has_param("limit")) limit = std::clamp(std::stoi(req.get_param_value("limit")), 1, 100000);
        } catch (const std::exception&) {
            Answer(res, 400, {{"error", "since and limit must be numbers"}});
            return;
        }
        Json list = Json::array();
        for (const Record& r : records_.List(path, since, limit)) {
            list.push_back({{"id", r.id},
                            {"received_at", r.receivedAt},
                            {"method", r.method},
                            {"path", r.path},
                            {"status", r.status},
                            {"verdict", r.verdict},
                            {"detail", r.detail},
                            {"user", r.user},
                            {"body", BodyJson(r.body)},
                            {"messages", r.messages.empty() ? Json::array() : BodyJson(r.messages)},
                            {"ms", r.milliseconds}});
        }
        Answer(res, 200, {{"records", list}});
    });
    server_->Get("/records/events", [this](const httplib::Request& req, httplib::Response& res) {
        Json list = Json::array();
        for (const auto& e : records_.ListAnalyticsEvents(req.get_param_value("name"), 100000)) {
            list.push_back({{"app_instance_id", e.appInstanceId}, {"id", e.eventId}, {"seq", e.seq}, {"name", e.name}, {"params", BodyJson(e.params)}, {"ts", e.timestamp}});
        }
        Answer(res, 200, {{"events", list}});
    });
}

// ---- One request --------------------------------------------------------------------------

void DevServer::Serve(const httplib::Request& req, httplib::Response& res, void (DevServer::*handler)(Exchange&)) {
    Exchange x{req, res, {}};
    // Wall-clock time for the stored record; the duration is taken from the exchange's steady
    // clock.
    x.record.receivedAt = UnixNow();
    x.record.method = req.method;
    x.record.path = req.path;
    // True means a fault has already produced the answer, so the handler must not run and change
    // counters or claim tokens.
    if (!ApplyFaults(x)) {
        try {
            (this->*handler)(x);
        } catch (const std::exception& e) {
            // Catching here keeps a failed request in the records; an exception leaving Serve
            // would skip the Add below.
            Refuse(res, x.record, 500, "error", std::string("the server failed: ") + e.what());
        }
    }
    // Read back from the response, so the record shows what was sent, whether a handler, a refusal
    // or a fault set it.
    x.record.status = res.status;
    x.record.milliseconds = std::chrono::duration<double, std::milli>(Clock::now() - x.start).count();
    records_.Add(x.record);
    if (!options_.quiet) {
        char line[512];
        // Longer output is cut to 511 characters plus the terminator, and the detail to 200, so a
        // long path shortens the console line but not the stored record.
        std::snprintf(line, sizeof line, "%s %s -> %d %s%s%s (%.1f ms)", req.method.c_str(), req.path.c_str(), res.status, x.record.verdict.c_str(),
                      x.record.detail.empty() ? "" : ": ", x.record.detail.substr(0, 200).c_str(), x.record.milliseconds);
        Say(line);
    }
}

// Goes through the faults for this path in order and returns true at the first one that answers. A
// slow fault only delays, so slow followed by a 500 waits and then fails, whereas faults behind an
// answering one have no effect.
bool DevServer::ApplyFaults(Exchange& x) {
    for (const Fault& f : faults_.For(x.req.path)) {
        switch (f.kind) {
            case Fault::Kind::Slow:
                std::this_thread::sleep_for(std::chrono::milliseconds(f.milliseconds));
                // Icon appends to this note, while a refusal or an answering fault replaces it.
                x.record.detail = "slow=" + std::to_string(f.milliseconds);
                break;
            case Fault::Kind::Status500:
                Refuse(x.res, x.record, 500, "fault", "injected fault 500");
                return true;
            case Fault::Kind::Status429:
                Refuse(x.res, x.record, 429, "fault", "injected fault 429");
                x.res.set_header("Retry-After", "1");
                return true;
            case Fault::Kind::BadJson:
                x.record.verdict = "fault";
                x.record.detail = "injected fault badjson";
                x.res.status = 200;
                // Cut off after the colon, so any JSON parser must reject it although status and
                // type look normal.
                x.res.set_content("{\"user\":\"\",\"data\":", "application/json");
                return true;
            case Fault::Kind::Empty:
                x.record.verdict = "fault";
                x.record.detail = "injected fault empty";
                x.res.status = 200;
                x.res.set_content("", "application/json");
                return true;
            case Fault::Kind::BadSignature:
                break;  // the backend handlers sign wrongly; see Backend
            case Fault::Kind::Random:
                break;  // FaultPlan::For hands out what it drew instead
            case Fault::Kind::Drop:
                x.record.verdict = "fault";
                x.record.detail = "injected fault drop";
                x.res.status = 200;
                // Headers promise a body that never comes: the connection closes mid-answer.
                x.res.set_content_provider(64, "application/json", [](std::size_t, std::size_t, httplib::DataSink&) { return false; });
                return true;
        }
    }
    return false;
}

// ---- Hub backend --------------------------------------------------------------------------

void DevServer::Backend(Exchange& x, BackendEndpoint endpoint) {
    // Shared path of the three encrypted endpoints: check token and content type, check the outer
    // body, decrypt, check the record, do the endpoint's work, then sign the answer. Every check
    // precedes the work, so a refused request neither counts nor uses up a token.
    Record& r = x.record;
    if (!WireCrypto::SameSecret(keys_.GetSecrets().apiToken, x.req.get_header_value("x-api-token"))) {
        return Refuse(x.res, r, 401, "unauthorised", "missing or wrong x-api-token");
    }
    // A prefix test, so "application/json; charset=utf-8" passes too.
    if (!x.req.get_header_value("Content-Type").starts_with("application/json")) {
        return Refuse(x.res, r, 415, "invalid", "Content-Type must be application/json");
    }
    std::string user, data;
    if (std::string e = BackendValidator::CheckOuter(x.req.body, user, data); !e.empty()) return Refuse(x.res, r, 400, "invalid", e);
    // Noted before decryption, so a record that cannot be opened still shows who sent it.
    r.user = user;
    std::string why;
    const auto inner = WireCrypto::Open(keys_.ClientPrivate(), data, why);
    if (!inner) return Refuse(x.res, r, 400, "invalid", "cannot decrypt \"data\": " + why);
    // The stored body is the decrypted record, not the encrypted text; if decryption fails it
    // stays empty.
    r.body = *inner;
    Json record;
    if (std::string e = BackendValidator::CheckInner(endpoint, *inner, user, record); !e.empty()) return Refuse(x.res, r, 400, "invalid", e);

    Json payload;
    switch (endpoint) {
        case BackendEndpoint::HallOfFame: {
            // The prefix keeps a referral code from sharing a counter with a user of the same
            // name: with no user, code AB12 counts under "ref:AB12". CheckInner has made sure that
            // one of the two is non-empty.
            const std::string who = !user.empty() ? user : "ref:" + record["ref_code"].get<std::string>();
            // The multiplier is the step, already checked to lie between 1 and 2147483647.
            const std::int64_t count = records_.Increment(who, record["action"].get<std::string>(), record["multiplier"].get<std::int64_t>());
            payload = {{"status", "counted"}, {"action", record["action"]}, {"count", count}};
            break;
        }
        case BackendEndpoint::AdReward:
            // Testing and claiming are one call, so a handler must not look the token up
            // separately first: two requests with the same token could then both find it free.
            if (!records_.ClaimRewardToken(record["customData"].get<std::string>(), user)) {
                return Refuse(x.res, r, 409, "replayed", "this one-time token was registered before");
            }
            payload = {{"status", "registered"}, {"customData", record["customData"]}, {"action", record["action"]}};
            break;
        case BackendEndpoint::AdsRevenue:
            // Nothing is added up for revenue; the request's own record is what remains of it.
            payload = {{"status", "recorded"}, {"event_id", record["event_id"]}, {"reward", record["reward"]}};
            break;
    }
    r.verdict = "ok";
    EVP_PKEY* signer = keys_.ServerPrivate();
    // This fault is handled here and not in ApplyFaults because the request has to take full
    // effect first.
    for (const Fault& f : faults_.For(x.req.path)) {
        if (f.kind != Fault::Kind::BadSignature) continue;
        // The work is done and counted; only the answer cannot be trusted by the game.
        signer = keys_.ClientPrivate();
        r.verdict = "fault";
        r.detail = "injected fault badsig (the request was counted)";
    }
    // The answer has the same outer shape as the request, but its data is signed instead of
    // encrypted.
    Answer(x.res, 200, {{"user", user}, {"data", WireCrypto::Sign(signer, payload.dump())}});
}

// Routes needs handlers that take just the exchange, so these three supply the endpoint.
void DevServer::HallOfFame(Exchange& x) { Backend(x, BackendEndpoint::HallOfFame); }
void DevServer::AdReward(Exchange& x) { Backend(x, BackendEndpoint::AdReward); }
void DevServer::AdsRevenue(Exchange& x) { Backend(x, BackendEndpoint::AdsRevenue); }

// ---- Measurement protocol -----------------------------------------------------------------

void DevServer::Collect(Exchange& x) { Measurement(x, false); }
void DevServer::DebugCollect(Exchange& x) { Measurement(x, true); }

// Serves both measurement routes, which differ only in the answer. Problems are collected instead
// of stopping at the first, with query parameters ahead of those in the body, so the record's
// detail names a bad parameter before a bad event.
void DevServer::Measurement(Exchange& x, bool debug) {
    const auto& secrets = keys_.GetSecrets();
    std::vector<ValidationMessage> messages;
    if (!x.req.has_param("firebase_app_id")) {
        messages.push_back({"firebase_app_id", "firebase_app_id is required for app streams.", "VALUE_REQUIRED"});
    } else if (x.req.get_param_value("firebase_app_id") != secrets.firebaseAppId) {
        messages.push_back({"firebase_app_id", "firebase_app_id does not name this stream.", "VALUE_INVALID"});
    }
    if (!x.req.has_param("api_secret")) {
        messages.push_back({"api_secret", "api_secret is required.", "VALUE_REQUIRED"});
    } else if (!WireCrypto::SameSecret(secrets.apiSecret, x.req.get_param_value("api_secret"))) {
        messages.push_back({"api_secret", "api_secret does not match this stream.", "VALUE_INVALID"});
    }
    for (auto& m : MeasurementValidator::Validate(x.req.body)) messages.push_back(std::move(m));

    Record& r = x.record;
    // A body at or over the limit is stored as its first 1000 bytes only, enough to recognise it.
    r.body = x.req.body.size() < MeasurementValidator::kMaxBodyBytes ? x.req.body : x.req.body.substr(0, 1000);
    r.verdict = messages.empty() ? "valid" : "invalid";
    if (!messages.empty()) r.detail = messages.front().validationCode + " at " + messages.front().fieldPath + ": " + messages.front().description;
    r.messages = MeasurementValidator::ToJson(messages).dump();
    // Parsed again just to find a user for the record. Text that is not JSON gives a discarded
    // value, which is not an object, so the block below is skipped.
    const Json doc = Json::parse(x.req.body, nullptr, false);
    if (doc.is_object()) {
        // The top-level user_id wins; otherwise the first event's params are tried, and later
        // events are not searched. As doc is const, [] on a missing key is undefined, so contains
        // has to come first.
        if (doc.contains("user_id") && doc["user_id"].is_string()) {
            r.user = doc["user_id"].get<std::string>();
        } else if (doc.contains("events") && doc["events"].is_array() && !doc["events"].empty() && doc["events"][0].is_object()) {
            const Json& e = doc["events"][0];
            if (e.contains("params") && e["params"].is_object() && e["params"].contains("user_id") && e["params"]["user_id"].is_string()) {
                r.user = e["params"]["user_id"].get<std::string>();
            }
        }
    }
    // The debug route answers 200 even for an invalid payload and puts the findings in the answer;
    // the record's verdict is the same on both routes.
    if (debug) {
        Answer(x.res, 200, {{"validationMessages", MeasurementValidator::ToJson(messages)}});
    } else {
        // As the collector does: an invalid payload is dropped silently, never refused.
        x.res.status = 204;
    }
}

// ---- Analytics uploads --------------------------------------------------------------------

void DevServer::AnalyticsBatch(Exchange& x) {
    // Accepts a batch as a whole or not at all: rows are collected while events are checked and
    // stored only after the last one has passed, so one bad event refuses the batch.
    Record& r = x.record;
    const Json doc = Json::parse(x.req.body, nullptr, false);
    auto bad = [&](const std::string& why) { Refuse(x.res, r, 400, "invalid", why); };
    if (doc.is_discarded() || !doc.is_object()) return bad("the batch is not a JSON object");
    if (!doc.contains("app_instance_id") || !doc["app_instance_id"].is_string() || !IsHex32(doc["app_instance_id"].get<std::string>())) {
        return bad("\"app_instance_id\" must be 32 hexadecimal digits");
    }
    if (!doc.contains("app_id") || !doc["app_id"].is_string() || doc["app_id"].get<std::string>().empty()) return bad("\"app_id\" is missing");
    if (!doc.contains("events") || !doc["events"].is_array() || doc["events"].empty()) return bad("\"events\" must be a non-empty array");
    if (doc["events"].size() > kMaxBatchEvents) return bad("a batch holds at most " + std::to_string(kMaxBatchEvents) + " events");
    std::vector<AnalyticsEventRow> rows;
    const std::string id = doc["app_instance_id"].get<std::string>();
    for (std::size_t i = 0; i < doc["events"].size(); ++i) {
        const Json& e = doc["events"][i];
        const std::string at = "events[" + std::to_string(i) + "]";
        // seq starts at 1; zero, negative numbers, fractions and numeric strings are refused.
        if (!e.is_object() || !e.contains("seq") || !e["seq"].is_number_integer() || e["seq"].get<std::int64_t>() <= 0) return bad(at + ": \"seq\" must be a positive integer");
        if (!e.contains("id") || !e["id"].is_string() || !IsHex32(e["id"].get<std::string>())) return bad(at + ": \"id\" must be 32 hexadecimal digits");
        if (!e.contains("name") || !e["name"].is_string() || e["name"].get<std::string>().empty()) return bad(at + ": \"name\" must be a non-empty string");
        if (!e.contains("params") || !e["params"].is_array()) return bad(at + ": \"params\" must be an array");
        // The timestamp is optional: a missing or non-numeric ts is stored as 0 and does not
        // refuse the batch.
        const double ts = e.contains("ts") && e["ts"].is_number() ? e["ts"].get<double>() : 0.0;
        // params is kept as JSON text, which the /records/events view parses again for display.
        rows.push_back({id, e["id"].get<std::string>(), e["seq"].get<std::int64_t>(), e["name"].get<std::string>(), e["params"].dump(), ts});
    }
    const int added = records_.AddAnalyticsEvents(rows);
    r.verdict = "ok";
    r.user = id;
    r.body = x.req.body;
    // The store reports how many rows were new, and the remainder are repeats. Resending a batch
    // of 20 of which 15 are stored gives 5 new and 15 already stored, still with status 200.
    r.detail = std::to_string(added) + " new, " + std::to_string(rows.size() - static_cast<std::size_t>(added)) + " already stored";
    Answer(x.res, 200, {{"accepted", added}, {"duplicates", static_cast<int>(rows.size()) - added}});
}

// ---- Documents and icons ------------------------------------------------------------------

void DevServer::RemoteConfig(Exchange& x) {
    x.record.verdict = "ok";
    // The document is set in Start before the accept thread exists and not changed by handlers, so
    // workers read it without a lock.
    Answer(x.res, 200, remoteConfig_);
}

void DevServer::Icon(Exchange& x) {
    const std::string name = x.req.matches[1];
    x.record.verdict = "ok";
    // Appending keeps the note of a slow fault: after a 200 ms delay the detail for icon coin
    // reads "slow=200; coin".
    x.record.detail += (x.record.detail.empty() ? "" : "; ") + name;
    x.res.status = 200;
    x.res.set_content(IconPainter::EncodePng(kIconPixels, kIconPixels, IconPainter::Paint(name, kIconPixels)), "image/png");
}

}  // namespace Devserver
