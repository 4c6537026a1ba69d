#include "Platform/Packages/RemoteConfigHttpTransport.h"

#include <curl/curl.h>
#include <openssl/crypto.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "Platform/Application/BuildSettings.h"

namespace Platform::Packages {

namespace {

void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Fetches run on detached threads so the frame never waits on them. A process that ends while
// one is still connecting would tear curl and its TLS library down under it, so at exit the
// transfers are told to stop and the exit waits (a bounded time) for them to come back.
class Workers {
public:
    static constexpr auto EXIT_WAIT = std::chrono::seconds(5);

    ~Workers() {
        stopping_ = true;
        std::unique_lock lock(mutex_);
        idle_.wait_for(lock, EXIT_WAIT, [this] { return running_ == 0; });
    }
    void Started() {
        std::lock_guard lock(mutex_);
        ++running_;
    }
    void Finished() {
        std::lock_guard lock(mutex_);
        if (--running_ == 0) idle_.notify_all();
    }
    bool Stopping() const { return stopping_; }

private:
    std::mutex mutex_;
    std::condition_variable idle_;
    int running_ = 0;
    std::atomic<bool> stopping_{false};
};

Workers& TheWorkers() {
    static Workers workers;
    return workers;
}

int OnProgress(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t) { return TheWorkers().Stopping() ? 1 : 0; }

struct Transfer {
    std::string body;
    std::size_t maxBytes = 0;
    bool tooLarge = false;
    std::int64_t retryAfter = 0;
};

std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    if (t->body.size() + n > t->maxBytes) {
        t->tooLarge = true;
        return 0;  // aborts the transfer
    }
    t->body.append(data, n);
    return n;
}

std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    std::string line(data, n);
    std::string lower;
    for (char c : line) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower.rfind("retry-after:", 0) == 0) {
        // Only the delay-seconds form; an HTTP date falls back to the service's default.
        long long seconds = 0;
        bool any = false;
        for (std::size_t i = 12; i < line.size(); ++i) {
            const char c = line[i];
            if (c >= '0' && c <= '9') {
                seconds = seconds * 10 + (c - '0');
                any = true;
                if (seconds > 86400) break;
            } else if (any || (c != ' ' && c != '\t')) {
                break;
            }
        }
        if (any) t->retryAfter = std::min<long long>(seconds, 86400);
    }
    return n;
}

bool IsLoopbackHost(std::string host) {
    if (!host.empty() && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    for (char& c : host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (host == "localhost" || host == "::1") return true;
    return host.rfind("127.", 0) == 0 && host.find_first_not_of("0123456789.") == std::string::npos;
}

struct UrlDeleter {
    void operator()(CURLU* u) const { curl_url_cleanup(u); }
};

}  // namespace

RemoteConfigHttpTransport::RemoteConfigHttpTransport() {
    options_.caFile = Application::BuildSettings::Get("ca_file");
}

RemoteConfigHttpTransport::RemoteConfigHttpTransport(Options options) : options_(std::move(options)) {}

std::optional<std::string> RemoteConfigHttpTransport::RefuseReason(const std::string& address) {
    std::unique_ptr<CURLU, UrlDeleter> url(curl_url());
    if (!url || curl_url_set(url.get(), CURLUPART_URL, address.c_str(), 0) != CURLUE_OK) return "it is not a valid address";
    char* scheme = nullptr;
    char* host = nullptr;
    curl_url_get(url.get(), CURLUPART_SCHEME, &scheme, 0);
    curl_url_get(url.get(), CURLUPART_HOST, &host, 0);
    const std::string s = scheme ? scheme : "";
    const std::string h = host ? host : "";
    curl_free(scheme);
    curl_free(host);
    if (s == "https") return std::nullopt;
    if (s == "http") {
        if (IsLoopbackHost(h)) return std::nullopt;
        return "plain http is only allowed to this machine; use https";
    }
    return "only http and https addresses can be fetched";
}

RemoteConfigResponse RemoteConfigHttpTransport::Get(const std::string& address, std::size_t maxBytes) const {
    RemoteConfigResponse r;
    if (auto reason = RefuseReason(address)) {
        r.error = "the address was refused: " + *reason;
        return r;
    }
    GlobalInit();
    std::unique_ptr<CURL, void (*)(CURL*)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) {
        r.error = "the HTTP client could not start";
        return r;
    }
    Transfer t;
    t.maxBytes = maxBytes;
    char errorText[CURL_ERROR_SIZE] = {0};
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, address.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 3L);
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, options_.connectTimeoutSeconds);
    curl_easy_setopt(c, CURLOPT_TIMEOUT, options_.totalTimeoutSeconds);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!options_.caFile.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, options_.caFile.c_str());
    curl_easy_setopt(c, CURLOPT_USERAGENT, "CoveRun remote config");
    curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, OnProgress);

    const CURLcode rc = curl_easy_perform(c);
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    if (t.tooLarge) {
        r.error = "the document is larger than " + std::to_string(maxBytes) + " bytes";
        return r;
    }
    if (rc != CURLE_OK) {
        r.error = errorText[0] ? errorText : curl_easy_strerror(rc);
        return r;
    }
    if (status == 429) {
        r.outcome = RemoteConfigResponse::Outcome::Throttled;
        r.retryAfterSeconds = t.retryAfter;
        r.error = "HTTP 429";
        return r;
    }
    if (status < 200 || status >= 300) {
        r.error = "HTTP " + std::to_string(status);
        return r;
    }
    r.outcome = RemoteConfigResponse::Outcome::Ok;
    r.body = std::move(t.body);
    return r;
}

void RemoteConfigHttpTransport::Fetch(const std::string& address, std::size_t maxBytes, Done done) {
    GlobalInit();  // on the caller's thread, once, before any worker uses curl
    Workers& workers = TheWorkers();  // made after curl's start-up, so it is gone before curl's tear-down
    workers.Started();
    std::thread([self = *this, address, maxBytes, done = std::move(done), &workers]() mutable {
        {
            const Done deliver = std::move(done);
            deliver(self.Get(address, maxBytes));
        }
        // The TLS library keeps state per thread, freed when the thread ends; the process may
        // end as soon as this worker says it has finished, so it is freed here, first.
        OPENSSL_thread_stop();
        workers.Finished();
    }).detach();
}

}  // namespace Platform::Packages
