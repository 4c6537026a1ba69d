/*
 * Runs HTTP requests through one libcurl multi handle without blocking the caller's frame. Start
 * prepares a transfer and queues it; Poll hands queued transfers to libcurl, moves the bytes and
 * passes ended ones to Finish. Finish sorts out the result and calls Complete, or sends a picture
 * to the decoder, whose answer FinishDecoded picks up at a later Poll. Complete journals the
 * outcome and runs the callback. Refused requests wait in pending_ for the next Poll, so a
 * callback does not run inside Start.
 */
#include "Platform/Web/WebClient.h"

#include <curl/curl.h>

#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string_view>

#include "Platform/Application/BuildSettings.h"
#include "Platform/Engine/Journal.h"
#include "Platform/Engine/Log.h"
#include "Platform/Engine/World.h"
#include "Platform/Web/Redactor.h"
#include "Platform/Web/TextureDecoder.h"
#include "Platform/Web/Url.h"
#include "Platform/Web/WebTransfer.h"

namespace Platform::Web {

namespace {

std::once_flag g_curlInit;

CURL* Easy(const WebTransfer& t) { return static_cast<CURL*>(t.easy); }
CURLM* Multi(void* m) { return static_cast<CURLM*>(m); }

// Texts from the peer (status line) or libcurl go into logs: one line, printable, bounded.
std::string Printable(std::string_view text, std::size_t maxLength = 200) {
    std::string out;
    for (char c : text) {
        if (out.size() >= maxLength) break;
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u != 0x7F) out += c;
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

// 256 KiB (262144 bytes); below this, the ordinary growth of the string is left alone.
constexpr std::size_t GROW_IN_PLACE_BYTES = 256u << 10;

// Body bytes taken in the current poll of this thread's client (see BODY_BYTES_PER_POLL).
thread_local std::size_t t_bodyBytesThisPoll = 0;

bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

std::size_t WriteBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<WebTransfer*>(user);
    const std::size_t bytes = size * count;
    // Tested before appending, so the text does not grow past the cap. Finish reads overLimit to
    // tell this deliberate stop from a real write error.
    if (t->response.text.size() + bytes > t->maxResponseBytes) {
        t->overLimit = true;
        return 0;  // makes libcurl end the transfer with a write error
    }
    // libcurl keeps a refused chunk and hands it over again once the transfer is unpaused.
    if (t_bodyBytesThisPoll > 0 && t_bodyBytesThisPoll + bytes > WebClient::BODY_BYTES_PER_POLL) {
        // Poll clears the flag and resumes the transfer once the budget is fresh. The first chunk
        // of a poll is taken whatever its size, because a chunk larger than the budget would
        // otherwise be refused forever.
        t->paused = true;
        return CURL_WRITEFUNC_PAUSE;
    }
    t_bodyBytesThisPoll += bytes;
    std::string& text = t->response.text;
    // Growing a long text copies all of it in one frame (4 MB: milliseconds), so an answer
    // without a length that grows past a small size gets room for the cap at once: only
    // address space, the pages come as the bytes do. Answers with a length were given theirs.
    if (text.size() + bytes > text.capacity() && text.size() + bytes > GROW_IN_PLACE_BYTES) text.reserve(t->maxResponseBytes);
    text.append(data, bytes);
    return bytes;
}

std::size_t WriteHeader(char* data, std::size_t size, std::size_t count, void* user) {
    constexpr std::size_t MAX_HEADERS = 100;
    auto* t = static_cast<WebTransfer*>(user);
    const std::string_view line(data, size * count);
    // A redirect or an interim answer is followed by another status line; the last one counts.
    if (line.starts_with("HTTP/")) {
        t->statusLine = Printable(line);
        t->response.headers.clear();
        return size * count;
    }
    const auto colon = line.find(':');
    if (colon != std::string_view::npos && colon > 0 && t->response.headers.size() < MAX_HEADERS) {
        std::string_view value = line.substr(colon + 1);
        // For a blank value find_first_not_of returns npos, and min turns that into the full
        // length, so the value becomes empty instead of being cut out of range.
        value.remove_prefix(std::min(value.size(), value.find_first_not_of(" \t")));
        t->response.headers.emplace_back(Printable(line.substr(0, colon)), Printable(value, 8192));
        const auto& [name, text] = t->response.headers.back();
        if (name.size() == 14 && strncasecmp(name.c_str(), "content-length", 14) == 0) {
            // Text that is not a number parses as 0 and reserves nothing. A length over the cap
            // reserves nothing either, so the peer's claim alone cannot take more memory than an
            // allowed answer.
            const unsigned long long length = std::strtoull(text.c_str(), nullptr, 10);
            if (length > 0 && length <= t->maxResponseBytes) t->response.text.reserve(static_cast<std::size_t>(length));
        }
    }
    // libcurl ends the transfer when fewer bytes are reported than it passed in, so lines that are
    // skipped, such as those beyond MAX_HEADERS, are reported as taken too.
    return size * count;
}

// The API token travels in a header and the API secret in the query; either one keeps the
// request at its own origin.
bool CarriesSecret(const WebTransfer& t, const Url::Parts& parts) {
    for (const auto& header : t.headers) {
        if (Redactor::IsSecretName(header.first)) return true;
    }
    // Walks the query pair by pair. Names are unescaped before the test because a name may be
    // written with escapes: "%6B" is 6 * 16 + 11 = 107, the letter "k". A pair without "=" is
    // tested as a whole.
    std::string_view query = parts.query;
    while (!query.empty()) {
        const auto amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        if (Redactor::IsSecretName(Url::Unescape(pair.substr(0, pair.find('='))))) return true;
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    }
    return false;
}

// Fills in the scheme's default, so an https address without a port and one with ":443" compare as
// the same origin, while ":8443" differs.
int EffectivePort(const Url::Parts& p) { return p.port >= 0 ? p.port : (p.scheme == "https" ? 443 : 80); }

// A malformed address matches nothing, not even itself. Hosts compare directly because Parse has
// already lowered them.
bool SameOrigin(const Url::Parts& a, const Url::Parts& b) {
    return a.valid && b.valid && a.scheme == b.scheme && a.host == b.host && EffectivePort(a) == EffectivePort(b);
}

std::string Origin(const Url::Parts& p) { return p.scheme + "://" + p.host + ":" + std::to_string(EffectivePort(p)); }

// The statuses that send the client to another address. Others below 400, such as 304, go through
// Finish as ordinary answers.
bool IsRedirect(long status) { return status == 301 || status == 302 || status == 303 || status == 307 || status == 308; }

}  // namespace

WebClient::WebClient() {
    // Global set-up belongs to the process, not to a client, so several clients share one call.
    std::call_once(g_curlInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    multi_ = curl_multi_init();
}

// Delegating first means multi_ exists before the world is given the pointer. The destructor takes
// the client out of the world again.
WebClient::WebClient(Engine::World& world) : WebClient() {
    world_ = &world;
    world.AddSystem(this);
}

WebClient::~WebClient() {
    // Nothing is called back at shutdown: the owners of the callbacks may be gone already.
    for (auto& t : active_) {
        Release(*t);
        t->done = true;
        t->client = nullptr;
        t->response.result = WebResult::ConnectionError;
        t->response.error = "the web client shut down";
    }
    active_.clear();
    // Refuse has already stored the error of these transfers, so only the flag and the link back
    // are left to set.
    for (auto& t : pending_) {
        t->done = true;
        t->client = nullptr;
    }
    pending_.clear();
    for (auto& t : decoding_) {
        t->done = true;
        t->client = nullptr;
        t->response.result = WebResult::ConnectionError;
        t->response.error = "the web client shut down";
    }
    decoding_.clear();
    // Destroying the decoder joins its worker, so shutdown waits for a picture that is being
    // decoded; queued ones are discarded.
    decoder_.reset();
    if (multi_) curl_multi_cleanup(Multi(multi_));
    if (world_) world_->RemoveSystem(this);
}

// An empty optional means the address may be requested. Plain http passes only for loopback hosts,
// so a local test server works without a certificate.
std::optional<std::string> WebClient::RefuseReason(const std::string& url) {
    const Url::Parts parts = Url::Parse(url);
    if (!parts.valid) return "the address " + Redactor::Address(url) + " is malformed";
    if (parts.scheme != "https" && parts.scheme != "http") return std::string("only http and https addresses can be requested");
    if (parts.scheme == "http" && !Url::IsLoopbackHost(parts.host)) {
        return "plain http is refused for " + parts.host + "; only https may leave this machine";
    }
    return std::nullopt;
}

WebClient& WebClient::Current() { return Engine::World::Current().Service<WebClient>(); }

// Checks and configures a transfer without touching the network. Whether refused or accepted, the
// outcome arrives through a later Poll, so the caller can finish its own set-up after this
// returns.
void WebClient::Start(const std::shared_ptr<WebTransfer>& transfer) {
    WebTransfer& t = *transfer;
    t.sent = true;
    t.sentAt = std::chrono::steady_clock::now();
    t.client = this;

    if (std::optional<std::string> reason = RefuseReason(t.url)) return Refuse(transfer, *reason);
    const Url::Parts parts = Url::Parse(t.url);
    for (const auto& [name, value] : t.headers) {
        // A line break would end the header early and begin another, and a colon in the name would
        // shift where the value starts.
        if (name.empty() || HasLineBreak(name) || HasLineBreak(value) || name.find(':') != std::string::npos) {
            return Refuse(transfer, "the request has a malformed header");
        }
    }

    CURL* easy = curl_easy_init();
    if (!easy) return Refuse(transfer, "the transfer could not be created");
    t.easy = easy;
    curl_easy_setopt(easy, CURLOPT_URL, t.url.c_str());
    // The handle holds raw pointers to the transfer, its error buffer and its body. active_ keeps
    // the transfer alive meanwhile, and the body must not change until Release.
    curl_easy_setopt(easy, CURLOPT_PRIVATE, &t);
    // Without this, libcurl may use signals for timeouts, which does not mix with a process that
    // runs other threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects that libcurl follows itself may lead only to https, even when the request began as
    // plain http on loopback.
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    t.carriesSecret = CarriesSecret(t, parts);
    // libcurl would take a secret header to any host a redirect names; Finish follows those.
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, t.carriesSecret ? 0L : 1L);
    // The same limit that FollowWithinOrigin counts by hand for requests with a secret.
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 3L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    // 2 demands that the certificate names the host being contacted; VERIFYPEER alone checks only
    // who issued it.
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    const std::string caFile = Application::BuildSettings::Get("ca_file");
    if (!caFile.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, caFile.c_str());
    // Keeps loopback requests off a proxy set in the environment, where loopback would mean the
    // proxy's own machine.
    curl_easy_setopt(easy, CURLOPT_NOPROXY, "localhost,127.0.0.0/8,::1");
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(t.connectTimeout.count()));
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(t.totalTimeout.count()));
    // Stops an answer whose announced length is over the cap before its body is read; WriteBody
    // counts the bytes when no length is announced.
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t.maxResponseBytes));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WriteBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &WriteHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t.errorBuffer.data());
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "CoveRun/0.1");
    if (t.wantTexture) curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, 64L * 1024L);  // fewer reads for pictures
    if (t.method == "POST") {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, t.body.data());
        // With an explicit size the body may contain zero bytes; libcurl would otherwise measure
        // it with strlen.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t.body.size()));
    } else {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    }
    curl_slist* headers = nullptr;
    for (const auto& [name, value] : t.headers) headers = curl_slist_append(headers, (name + ": " + value).c_str());
    // No "Expect: 100-continue" round trip before larger bodies.
    headers = curl_slist_append(headers, "Expect:");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    // libcurl keeps the list by pointer; it lives in the handle's private slot until release.
    headerLists_.emplace_back(&t, headers);

    // Handed to libcurl at the next poll, a few per frame (see MAX_STARTS_PER_POLL).
    active_.push_back(transfer);
    // A waiting transfer is in both lists: active_ owns it until it ends, and queued_ marks it as
    // not yet handed to libcurl. Release clears both.
    queued_.push_back(transfer);
}

// Stores the error and leaves completion to the next Poll. A caller that starts another refused
// request from its callback therefore does not recurse.
void WebClient::Refuse(const std::shared_ptr<WebTransfer>& transfer, const std::string& error) {
    transfer->response.result = WebResult::ConnectionError;
    transfer->response.error = Redactor::Text(error);
    pending_.push_back(transfer);
}

// Frees what libcurl holds for a transfer and takes it off the active lists; it neither sets a
// result nor calls back. The order matters: the handle leaves the multi handle before its cleanup,
// and the header list is freed after the handle that points to it. A second call finds easy null
// and nothing to free.
void WebClient::Release(WebTransfer& t) {
    if (CURL* easy = Easy(t)) {
        curl_multi_remove_handle(Multi(multi_), easy);
        curl_easy_cleanup(easy);
        t.easy = nullptr;
    }
    for (auto it = headerLists_.begin(); it != headerLists_.end(); ++it) {
        if (it->first == &t) {
            curl_slist_free_all(static_cast<curl_slist*>(it->second));
            headerLists_.erase(it);
            break;
        }
    }
    // These lists may hold the last references, so a caller that goes on using the transfer must
    // keep one of its own.
    std::erase_if(active_, [&](const std::shared_ptr<WebTransfer>& a) { return a.get() == &t; });
    std::erase_if(queued_, [&](const std::shared_ptr<WebTransfer>& a) { return a.get() == &t; });
}

// Ends a transfer in whichever stage it is: queued, running, refused or decoding. The callback is
// dropped without being called, and the journal gets status 0 with the time since Start. A
// transfer that is already done is left as it is.
void WebClient::Abort(WebTransfer& t) {
    if (t.done) return;
    Release(t);
    std::erase_if(pending_, [&](const std::shared_ptr<WebTransfer>& a) { return a.get() == &t; });
    if (t.decodeJob != 0) {
        // The worker may be in the middle of this picture; cancelling makes the decoder drop the
        // result instead of interrupting the work.
        if (decoder_) decoder_->Cancel(t.decodeJob);
        t.decodeJob = 0;
        std::erase_if(decoding_, [&](const std::shared_ptr<WebTransfer>& a) { return a.get() == &t; });
    }
    t.onDone = nullptr;
    t.response.result = WebResult::ConnectionError;
    t.response.error = "the request was aborted";
    t.done = true;
    t.client = nullptr;
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t.sentAt).count();
    Engine::Journal::Record("http", {{"method", t.method}, {"url", Redactor::Address(t.url)}, {"status", 0},
                                     {"ms", static_cast<double>(static_cast<long long>(ms * 10.0)) / 10.0}, {"error", t.response.error}});
}

void WebClient::AbortAll() {
    // Works on a copy because Abort erases from these very lists; the copy also keeps each
    // transfer alive during its Abort.
    std::vector<std::shared_ptr<WebTransfer>> all = active_;
    all.insert(all.end(), pending_.begin(), pending_.end());
    all.insert(all.end(), decoding_.begin(), decoding_.end());
    for (const auto& t : all) Abort(*t);
}

// One step of all requests, meant to be called once per frame: refused ones first, then decoded
// pictures, new starts, paused bodies, network work and finally the transfers that ended.
// Callbacks run in here and may start or abort requests.
void WebClient::Poll() {
    if (!pending_.empty()) {
        // The list is moved out because callbacks may add refusals, which then wait for the next
        // poll. An earlier callback may also have aborted a later entry, hence the test of done.
        auto refused = std::move(pending_);
        pending_.clear();
        for (auto& t : refused) {
            if (!t->done) Complete(t);
        }
    }
    if (!decoding_.empty()) FinishDecoded();
    if (active_.empty()) return;
    std::size_t started = 0;
    while (!queued_.empty() && started < MAX_STARTS_PER_POLL) {
        std::shared_ptr<WebTransfer> t = queued_.front();
        queued_.erase(queued_.begin());
        if (curl_multi_add_handle(Multi(multi_), Easy(*t)) != CURLM_OK) {
            // Release takes the transfer out of active_, and the local shared pointer keeps it
            // alive for Complete. A failed start does not count towards the limit.
            Release(*t);
            t->response.result = WebResult::ConnectionError;
            t->response.error = "the transfer could not be started";
            Complete(t);
            continue;
        }
        ++started;
    }
    // The budget is reset before resuming, since curl_easy_pause may deliver the held chunk at
    // once through WriteBody.
    t_bodyBytesThisPoll = 0;
    for (const auto& t : active_) {
        if (t->paused && t->easy) {
            // Cleared before the call, not after: WriteBody may pause the transfer again during
            // it, and that new mark must survive.
            t->paused = false;
            curl_easy_pause(Easy(*t), CURLPAUSE_CONT);
        }
    }
    int running = 0;
    curl_multi_perform(Multi(multi_), &running);
    // Results are collected first and handled afterwards. Finish removes handles, which
    // invalidates libcurl's messages, and callbacks may change active_ during the search.
    std::vector<std::pair<std::shared_ptr<WebTransfer>, int>> finished;
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(Multi(multi_), &left)) {
        if (message->msg != CURLMSG_DONE) continue;
        for (const auto& t : active_) {
            if (t->easy == message->easy_handle) {
                finished.emplace_back(t, static_cast<int>(message->data.result));
                break;
            }
        }
    }
    // Callbacks may start or abort requests; each finished one is handled once, if still ours.
    for (auto& [t, code] : finished) {
        if (!t->done && t->easy) Finish(t, code);
    }
}

// Repeats a redirected request on the same handle if the target stays at the same origin. True
// means it is running again and Finish must leave it alone. False comes with an error set when the
// redirect was refused or could not start, and without one when the answer named no target.
bool WebClient::FollowWithinOrigin(const std::shared_ptr<WebTransfer>& transfer, long status) {
    WebTransfer& t = *transfer;
    CURL* easy = Easy(t);
    char* location = nullptr;
    curl_easy_getinfo(easy, CURLINFO_REDIRECT_URL, &location);
    if (!location) return false;
    // Copied because the string belongs to the handle, which is about to be reused.
    const std::string target = location;
    const Url::Parts from = Url::Parse(t.url);
    const Url::Parts to = Url::Parse(target);
    WebResponse& r = t.response;
    if (!SameOrigin(from, to)) {
        r.result = WebResult::ConnectionError;
        // Names only the origins, so paths and queries stay out of the message.
        r.error = "the redirect to " + (to.valid ? Origin(to) : std::string("a malformed address")) + " was refused: the request carries a secret and stays at " + Origin(from);
    } else if (t.redirects >= 3) {
        r.result = WebResult::ConnectionError;
        r.error = "more than 3 redirects";
    } else {
        curl_off_t micros = 0;
        curl_easy_getinfo(easy, CURLINFO_TOTAL_TIME_T, &micros);
        // libcurl times each run of the handle anew, so this run is added before the next: 120000
        // microseconds here and 80 ms later make 200 ms in total.
        t.earlierMilliseconds += static_cast<double>(micros) / 1000.0;
        ++t.redirects;
        t.url = target;
        // As browsers do: 303, and 301/302 after a POST, ask again with GET.
        if (status == 303 || (t.method == "POST" && (status == 301 || status == 302))) {
            // Statuses 307 and 308 do not come here and repeat the method and body unchanged.
            t.method = "GET";
            curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        }
        // A handle that has ended stays attached until removed; taking it out and adding it again
        // is what starts a new transfer.
        curl_multi_remove_handle(Multi(multi_), easy);
        curl_easy_setopt(easy, CURLOPT_URL, t.url.c_str());
        // The redirect's own body and headers would otherwise mix with the final answer.
        r.text.clear();
        r.headers.clear();
        t.statusLine.clear();
        if (curl_multi_add_handle(Multi(multi_), easy) == CURLM_OK) return true;
        r.result = WebResult::ConnectionError;
        r.error = "the transfer could not be started";
    }
    Engine::Log::Warning("[Web] " + t.method + " " + Redactor::Address(t.url) + " failed: " + r.error);
    return false;
}

// Turns the end of a transfer into a result. Everything needed from the handle is read before
// Release frees it. An answer with status 400 or above still ends with CURLE_OK, so the status is
// tested separately and its body stays in the response.
void WebClient::Finish(const std::shared_ptr<WebTransfer>& transfer, int curlCode) {
    WebTransfer& t = *transfer;
    CURL* easy = Easy(t);
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    const auto code = static_cast<CURLcode>(curlCode);
    WebResponse& r = t.response;
    bool refusedRedirect = false;
    if (code == CURLE_OK && t.carriesSecret && IsRedirect(status) && !t.overLimit) {
        if (FollowWithinOrigin(transfer, status)) return;
        refusedRedirect = r.result == WebResult::ConnectionError;
    }
    curl_off_t micros = 0;
    curl_easy_getinfo(easy, CURLINFO_TOTAL_TIME_T, &micros);
    std::string detail = Printable(t.errorBuffer.data(), 300);
    Release(t);

    r.status = status;
    r.milliseconds = t.earlierMilliseconds + static_cast<double>(micros) / 1000.0;
    if (refusedRedirect) {
        // FollowWithinOrigin said why.
    } else if (t.overLimit || code == CURLE_FILESIZE_EXCEEDED) {
        r.result = WebResult::DataProcessingError;
        r.error = "the response is larger than " + std::to_string(t.maxResponseBytes) + " bytes";
    } else if (code != CURLE_OK) {
        r.result = WebResult::ConnectionError;
        r.error = curl_easy_strerror(code);
        if (!detail.empty() && detail != r.error) r.error += ": " + detail;
    } else if (status >= 400) {
        r.result = WebResult::ProtocolError;
        r.error = !t.statusLine.empty() ? t.statusLine : "HTTP " + std::to_string(status);
    } else if (t.wantTexture) {
        // Decoding a large picture takes milliseconds: the worker does it and the request
        // finishes at a later poll (FinishDecoded).
        if (!decoder_) decoder_ = std::make_unique<TextureDecoder>();
        // The bytes move to the worker and return with its result, so the response has no text
        // while decoding.
        t.decodeJob = decoder_->Submit(std::move(r.text), t.maxTextureSide, t.fitTextureSide);
        r.text.clear();
        decoding_.push_back(transfer);
        return;
    } else {
        r.result = WebResult::Success;
    }
    // Status lines and libcurl's messages may repeat parts of the address, so the text is redacted
    // before callbacks and the journal see it.
    r.error = Redactor::Text(r.error);
    Complete(transfer);
}

// Matches decoder results to waiting transfers by job id. A picture that was refused becomes a
// DataProcessingError although the download itself succeeded.
void WebClient::FinishDecoded() {
    if (!decoder_) return;
    for (TextureDecoder::Result& result : decoder_->TakeFinished()) {
        const auto it = std::find_if(decoding_.begin(), decoding_.end(), [&](const auto& t) { return t->decodeJob == result.id; });
        if (it == decoding_.end()) continue;  // aborted meanwhile
        // Erasing the entry may drop the last other reference, so this one keeps the transfer
        // alive through its callback.
        std::shared_ptr<WebTransfer> transfer = *it;
        decoding_.erase(it);
        WebResponse& r = transfer->response;
        transfer->decodeJob = 0;
        // The downloaded bytes come back from the decoder, so the callback can still read them,
        // for example to store them.
        r.text = std::move(result.bytes);
        r.texture = std::move(result.texture);
        r.result = r.texture ? WebResult::Success : WebResult::DataProcessingError;
        r.error = r.texture ? std::string() : Redactor::Text(result.error);
        Complete(transfer);
    }
}

// The single place where a callback runs. The transfer is marked done first, so an Abort from
// inside the callback does nothing.
void WebClient::Complete(const std::shared_ptr<WebTransfer>& transfer) {
    WebTransfer& t = *transfer;
    t.done = true;
    t.client = nullptr;
    // Times are cut, not rounded, to tenths: 12.37 ms becomes 123.7, then 123, then 12.3.
    // Redirected requests appear with their last address and method.
    nlohmann::ordered_json fields = {{"method", t.method},
                                     {"url", Redactor::Address(t.url)},
                                     {"status", t.response.status},
                                     {"ms", static_cast<double>(static_cast<long long>(t.response.milliseconds * 10.0)) / 10.0}};
    if (!t.response.Succeeded()) fields["error"] = t.response.error;
    Engine::Journal::Record("http", std::move(fields));
    // Moving the callback out releases whatever it captured once it has run, even if the transfer
    // lives on.
    auto onDone = std::move(t.onDone);
    t.onDone = nullptr;
    if (!onDone) return;
    // An exception from one callback is logged here, so it does not stop Poll from completing the
    // other transfers.
    try {
        onDone(t.response);
    } catch (const std::exception& e) {
        Engine::Log::Error(std::string("[Web] A request's completion failed: ") + Redactor::Text(e.what()));
    }
}

// Polls in a loop until nothing is in flight, for callers without a frame loop. It polls before
// looking at the clock, so even a zero timeout does one step. False means the time ran out; the
// remaining requests are not aborted.
bool WebClient::RunUntilIdle(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        Poll();
        if (InFlight() == 0) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        int fds = 0;
        // Sleeps until a socket is ready or 20 ms pass. It waits even with no sockets, so the loop
        // does not spin while only the decoder is busy.
        curl_multi_poll(Multi(multi_), nullptr, 0, 20, &fds);
    }
}

}  // namespace Platform::Web
