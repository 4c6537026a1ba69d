// The web layer against real HTTP on loopback: what goes out, what comes back, and every way a
// transfer can fail, each ending in exactly one completion while the frame loop runs on.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <fstream>
#include <thread>

#include "Support/LoopbackServer.h"
#include "Platform/Application/BuildSettings.h"
#include "Platform/Engine/Journal.h"
#include "Platform/Engine/Log.h"
#include "Platform/Engine/World.h"
#include "Platform/Web/Redactor.h"
#include "Platform/Web/Url.h"
#include "Platform/Web/WebClient.h"
#include "Platform/Web/WebRequest.h"
#include "Support/WorldPump.h"
#include "Support/TestDevServer.h"

namespace Platform::Web {
namespace {

using Application::BuildSettings;
using namespace std::chrono_literals;

// A small peer with the answers the tests need: echo, status, size, delay, redirect.
class EchoServer : public CoverunTest::LoopbackServer {
public:
    // Registers every route before Listen(), so no request can meet a half-filled table. The
    // handlers run on the server's own threads, not on the thread of the test.
    EchoServer() {
        server_.Post("/echo", [this](const httplib::Request& req, httplib::Response& res) {
            ++echoed;
            // httplib returns an empty string for a header or parameter that was not sent, so a
            // test can tell from the answer that a header was absent.
            nlohmann::json j = {{"method", req.method},
                                {"body", req.body},
                                {"content_type", req.get_header_value("Content-Type")},
                                {"token", req.get_header_value("x-api-token")},
                                {"expect", req.get_header_value("Expect")},
                                {"query", req.get_param_value("q")}};
            res.set_content(j.dump(), "application/json");
        });
        server_.Get("/status/500", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content("{\"error\":\"broken\"}", "application/json");
        });
        // 3 << 20 is 3145728 bytes, three times the 1 MiB limit that the size tests set.
        server_.Get("/big", [](const httplib::Request&, httplib::Response& res) { res.set_content(std::string(3 << 20, 'x'), "text/plain"); });
        server_.Get("/big-chunked", [](const httplib::Request&, httplib::Response& res) {
            // A chunked answer announces no total length, so the client can find out that it is
            // too large only by counting what arrives. httplib calls the provider again with a
            // growing offset: 48 chunks of 64 KiB reach 3 MiB, and the next call ends the body.
            res.set_chunked_content_provider("text/plain", [](std::size_t offset, httplib::DataSink& sink) {
                if (offset >= (3u << 20)) {
                    sink.done();
                    return true;
                }
                const std::string chunk(64 * 1024, 'y');
                return sink.write(chunk.data(), chunk.size());
            });
        });
        server_.Get("/slow", [](const httplib::Request& req, httplib::Response& res) {
            // Holds up only this answer, on a server thread. The "ms" parameter must be a number,
            // because std::stoi throws otherwise.
            std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(req.get_param_value("ms"))));
            res.set_content("late", "text/plain");
        });
        server_.Get("/redirect-http", [this](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("http://127.0.0.1:" + std::to_string(Port()) + "/status/500");
        });
        // 307 to the address in "to".
        server_.Post("/redirect", [this](const httplib::Request& req, httplib::Response& res) {
            ++redirected;
            res.set_redirect(req.get_param_value("to"), 307);
        });
        // Redirects to itself without end. A 308 keeps the method and body, so each hop arrives
        // here as a POST again, and only a limit in the client can end the chase.
        server_.Post("/loop", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/loop", 308); });
        Listen();
    }
    // Stops the server while the counters below still exist. The handlers hold `this`, so the base
    // destructor would be too late for it: the members of this class are gone by then.
    ~EchoServer() override { Stop(); }
    // Atomic because server threads write it while the test thread reads it.
    std::atomic<int> redirected{0};
    std::atomic<int> echoed{0};
};

// Gives each test a fresh world, a captured journal and peers on request. The order of the members
// matters, as they are destroyed from the last to the first: journal, world, log, then the peers.
class WebRequestTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The settings are static and outlast a test, so they are cleared before and after each
        // one; otherwise a secret or CA file set by one test would act on the next.
        BuildSettings::ResetForTests();
        Engine::Journal::SetSink([this](const nlohmann::ordered_json& line) { journal.push_back(line); });
    }
    void TearDown() override {
        // The sink writes into `journal`, which is destroyed before the world. Clearing it here
        // keeps anything the world reports while shutting down from reaching a dead vector.
        Engine::Journal::SetSink(nullptr);
        BuildSettings::ResetForTests();
    }

    // Sends on the world's client and runs frames until the one completion arrived.
    WebResponse Run(WebRequest& request) {
        // The callback writes to these two locals by reference, so the pumping has to happen in
        // this method, before they go out of scope.
        int calls = 0;
        WebResponse got;
        request.Send(WebClient::Current(), [&](const WebResponse& r) {
            ++calls;
            got = r;
        });
        EXPECT_EQ(calls, 0) << "a completion must never run inside Send";
        EXPECT_TRUE(WebTest::PumpUntil(world, [&] { return calls > 0; }));
        // Keeps the frames running a little longer, so that a wrong second completion has time to
        // arrive and be counted.
        WebTest::PumpFor(world, 50ms);
        EXPECT_EQ(calls, 1);
        return got;
    }

    // `l` is const here, and the const operator[] of nlohmann::json requires the key to exist, so
    // this relies on every journal line having an "event".
    std::vector<nlohmann::ordered_json> HttpJournal() const {
        std::vector<nlohmann::ordered_json> out;
        for (const auto& l : journal) {
            if (l["event"] == "http") out.push_back(l);
        }
        return out;
    }

    // Peers live longer than the world: the world's client closes its kept-alive connections
    // first, so a peer stops at once instead of waiting out its keep-alive time.
    EchoServer& Echo() {
        // Started on first use, so a test that needs no echo peer opens no port for it.
        if (!echo) echo = std::make_unique<EchoServer>();
        return *echo;
    }
    // The vector holds pointers, so a reference returned earlier stays valid when a later call
    // adds another peer and the vector grows.
    DevserverTest::TestDevServer& Peer(std::vector<Devserver::Fault> faults = {}, bool tls = false) {
        peers.push_back(std::make_unique<DevserverTest::TestDevServer>(std::move(faults), tls));
        return *peers.back();
    }

    std::unique_ptr<EchoServer> echo;
    std::vector<std::unique_ptr<DevserverTest::TestDevServer>> peers;
    Engine::LogCapture log;
    Engine::World world;
    std::vector<nlohmann::ordered_json> journal;
};

TEST(UrlTest, EscapesTheUtf8BytesOfAllButUnreservedCharacters) {
    const std::pair<std::string, std::string> cases[] = {
        {"1:482910375561:android:7f3a9c1e5b2d4e6f8a0b1c", "1%3A482910375561%3Aandroid%3A7f3a9c1e5b2d4e6f8a0b1c"},
        {"Qm8sL7pO9lE4vR0vK5gW3q", "Qm8sL7pO9lE4vR0vK5gW3q"},
        {"a b&c=d/e?f#g+h", "a%20b%26c%3Dd%2Fe%3Ff%23g%2Bh"},
        {"-._~", "-._~"},
        {"\xC3\xA9\xE2\x82\xAC", "%C3%A9%E2%82%AC"},
        {"", ""},
    };
    for (const auto& [in, out] : cases) {
        // Each pair is checked in both directions. A space becomes %20 rather than a plus sign,
        // and a character outside ASCII gets one escape per UTF-8 byte: two for the first in the
        // fifth pair, three for the second.
        EXPECT_EQ(Url::Escape(in), out) << in;
        EXPECT_EQ(Url::Unescape(out), in) << out;
    }
    // The & inside the value must be escaped, or a reader would take "t" for the start of another
    // parameter.
    EXPECT_EQ(Url::Query({{"firebase_app_id", "1:2"}, {"api_secret", "s&t"}}), "firebase_app_id=1%3A2&api_secret=s%26t");
}

TEST(UrlTest, TellsLoopbackHostsFromOthers) {
    const std::pair<const char*, bool> cases[] = {{"127.0.0.1", true}, {"127.8.9.10", true}, {"localhost", true}, {"LOCALHOST", true},
                                                  {"::1", true},       {"[::1]", true},      {"128.0.0.1", false}, {"10.0.0.1", false},
                                                  {"localhost.example.com", false},          {"0.0.0.0", false},  {"", false}};
    // The whole 127.x.x.x range counts, names are compared without regard to case, and an IPv6
    // address may have brackets. "localhost" must be the full name: as a mere prefix of another
    // domain it does not count.
    for (const auto& [host, loopback] : cases) EXPECT_EQ(Url::IsLoopbackHost(host), loopback) << host;

    // One address with every part: the scheme comes back in lower case, the host without brackets
    // or login, and the query without its question mark or the fragment.
    const auto p = Url::Parse("HTTPS://user:pw@[::1]:8443/mp/collect?a=1#frag");
    EXPECT_TRUE(p.valid);
    EXPECT_EQ(p.scheme, "https");
    EXPECT_EQ(p.host, "::1");
    EXPECT_EQ(p.port, 8443);
    EXPECT_EQ(p.path, "/mp/collect");
    EXPECT_EQ(p.query, "a=1");
    // Without a scheme the address is invalid, and so is a port above 65535.
    EXPECT_FALSE(Url::Parse("127.0.0.1:80/x").valid);
    EXPECT_FALSE(Url::Parse("http://host:99999/").valid);
}

TEST(RedactorTest, AddressesAndTextsLoseTheirSecrets) {
    BuildSettings::ResetForTests();
    // These values are set first because the redactor looks for them as well as for parameter
    // names. "token=abc" is hidden by its name alone, while the value under "misnamed" is hidden
    // because it equals a configured secret.
    BuildSettings::Set("api_secret", "Qm8sL7pO9lE4vR0vK5gW3q");
    BuildSettings::Set("api_token", "5b0c9e3a-7d41-4f2e-9a6b-1c8d2e4f6a70");
    const std::pair<std::string, std::string> cases[] = {
        {"https://h/mp/collect?firebase_app_id=1%3A2&api_secret=Qm8sL7pO9lE4vR0vK5gW3q",
         "https://h/mp/collect?firebase_app_id=1%3A2&api_secret=(secret)"},
        {"https://me:hunter2@h:1/p?token=abc&x=1", "https://h:1/p?token=(secret)&x=1"},
        {"http://127.0.0.1:8787/hallOfFame", "http://127.0.0.1:8787/hallOfFame"},
        // A secret in an unexpected place goes too.
        {"https://h/p?misnamed=Qm8sL7pO9lE4vR0vK5gW3q", "https://h/p?misnamed=(secret)"},
    };
    // The login before the host is removed entirely, without a "(secret)" mark in its place.
    for (const auto& [in, out] : cases) EXPECT_EQ(Redactor::Address(in), out);
    EXPECT_EQ(Redactor::Text("token 5b0c9e3a-7d41-4f2e-9a6b-1c8d2e4f6a70 sent"), "token (secret) sent");
    BuildSettings::ResetForTests();
}

TEST_F(WebRequestTest, PostSendsTheRawBodyAndHeadersAndJournalsTheTransfer) {
    EchoServer& peer = Echo();
    BuildSettings::Set("api_secret", "Qm8sL7pO9lE4vR0vK5gW3q");
    const std::string body = "{\"user\":\"u\xC3\xA9\",\"data\":\"\"}" + std::string(4000, ' ');  // large enough that curl would ask for 100-continue
    WebRequest request = WebRequest::Post(peer.Url("/echo?q=1&api_secret=Qm8sL7pO9lE4vR0vK5gW3q"), body);
    request.SetRequestHeader("Content-Type", "application/json");
    request.SetRequestHeader("x-api-token", "first");
    request.SetRequestHeader("X-API-TOKEN", "5b0c9e3a-7d41-4f2e-9a6b-1c8d2e4f6a70");  // same header, last value wins
    const WebResponse r = Run(request);
    ASSERT_EQ(r.result, WebResult::Success) << r.error;
    EXPECT_EQ(r.status, 200);
    const auto echo = nlohmann::json::parse(r.text);
    EXPECT_EQ(echo["method"], "POST");
    EXPECT_EQ(echo["body"], body);
    EXPECT_EQ(echo["content_type"], "application/json");
    EXPECT_EQ(echo["token"], "5b0c9e3a-7d41-4f2e-9a6b-1c8d2e4f6a70");
    // Empty means that no Expect header went out, so the body was not held back for a 100-continue
    // answer.
    EXPECT_EQ(echo["expect"], "");
    EXPECT_EQ(echo["query"], "1");

    const auto http = HttpJournal();
    // One transfer writes exactly one "http" line.
    ASSERT_EQ(http.size(), 1u);
    EXPECT_EQ(http[0]["method"], "POST");
    EXPECT_EQ(http[0]["status"], 200);
    EXPECT_TRUE(http[0]["ms"].is_number());
    // The value of the secret must be gone from the journalled address while its parameter name
    // stays, so the line still shows what was sent.
    EXPECT_EQ(http[0]["url"].get<std::string>().find("Qm8sL7pO9lE4vR0vK5gW3q"), std::string::npos);
    EXPECT_NE(http[0]["url"].get<std::string>().find("api_secret=(secret)"), std::string::npos);
}

TEST_F(WebRequestTest, FailuresEndInOneCompletionWithTheirReading) {
    EchoServer& peer = Echo();
    struct Case {
        std::string name;
        // A function rather than a finished request, so that each request is built in its own
        // turn, under the trace that names its case.
        std::function<WebRequest()> make;
        WebResult result;
        // Looked up with find(), so an empty fragment matches any error text; the redirect to
        // plain http checks only the kind of result.
        std::string errorFragment;
    };
    const std::vector<Case> cases = {
        {"plain http to another host", [] { return WebRequest::Post("http://10.1.2.3/hallOfFame", "{}"); }, WebResult::ConnectionError,
         "plain http is refused for 10.1.2.3"},
        {"plain http by name", [] { return WebRequest::Get("http://example.com/icon.png"); }, WebResult::ConnectionError, "plain http is refused"},
        {"another scheme", [] { return WebRequest::Get("ftp://127.0.0.1/x"); }, WebResult::ConnectionError, "only http and https"},
        {"not an address", [] { return WebRequest::Get("hallOfFame"); }, WebResult::ConnectionError, "malformed"},
        {"nothing listening", [] { return WebRequest::Post("http://127.0.0.1:1/x", "{}"); }, WebResult::ConnectionError, "connect"},
        {"error status", [&] { return WebRequest::Get(peer.Url("/status/500")); }, WebResult::ProtocolError, "HTTP/1.1 500 Internal Server Error"},
        {"redirect to plain http", [&] { return WebRequest::Get(peer.Url("/redirect-http")); }, WebResult::ConnectionError, ""},
        {"too large", [&] {
             auto r = WebRequest::Get(peer.Url("/big"));
             // 1 << 20 is 1048576, the figure that the expected error text quotes.
             r.SetMaxResponseBytes(1 << 20);
             return r;
         }, WebResult::DataProcessingError, "larger than 1048576 bytes"},
        {"too large, chunked", [&] {
             auto r = WebRequest::Get(peer.Url("/big-chunked"));
             // Same limit as above, but here no length is announced, so the transfer has to be cut
             // off while the body is arriving.
             r.SetMaxResponseBytes(1 << 20);
             return r;
         }, WebResult::DataProcessingError, "larger than 1048576 bytes"},
        {"too slow", [&] {
             auto r = WebRequest::Get(peer.Url("/slow?ms=1200"));
             // The answer comes after 1200 ms, which is longer than both limits.
             r.SetTimeouts(1000ms, 300ms);
             return r;
         }, WebResult::ConnectionError, "Timeout"},
        {"a header that would inject another", [&] {
             auto r = WebRequest::Post(peer.Url("/echo"), "{}");
             // A line break inside a value would end this header and start a second one, so the
             // request must fail instead of being sent.
             r.SetRequestHeader("x-api-token", "a\r\nX-Evil: 1");
             return r;
         }, WebResult::ConnectionError, "malformed header"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WebRequest request = c.make();
        const WebResponse r = Run(request);
        EXPECT_EQ(r.result, c.result) << ToString(r.result) << ": " << r.error;
        EXPECT_NE(r.error.find(c.errorFragment), std::string::npos) << r.error;
        // The request object has to agree with the response that was handed to the completion.
        EXPECT_EQ(request.Result(), c.result);
    }
    // The error status keeps the body the peer sent.
    WebRequest request = WebRequest::Get(peer.Url("/status/500"));
    EXPECT_EQ(Run(request).text, "{\"error\":\"broken\"}");
    // No transfer may linger, not even the ones that timed out or were cut off for their size.
    EXPECT_EQ(WebClient::Current().InFlight(), 0u);
}

TEST_F(WebRequestTest, ARequestThatCarriesASecretNeverLeavesItsOrigin) {
    const std::string token = "5b0c9e3a-7d41-4f2e-9a6b-1c8d2e4f6a70";
    const std::string secret = "Qm8sL7pO9lE4vR0vK5gW3q";
    BuildSettings::Set("api_token", token);
    BuildSettings::Set("api_secret", secret);
    EchoServer& origin = Echo();
    // Another origin that libcurl would follow to on its own rules: https on another port.
    auto& elsewhere = Peer({}, true);
    // Makes the other peer's certificate acceptable, so a refusal below comes from the redirect
    // rule and not from a failed TLS check. The last request of this test also needs it to get
    // through.
    BuildSettings::Set("ca_file", elsewhere.Server().CaFile().string());
    // Escaped so that the whole target stays one value of "to". The second case appends its secret
    // after it, as a separate parameter of the origin's own address.
    const std::string away = "/redirect?to=" + Url::Escape(elsewhere.Base() + "/hallOfFame");

    struct Case {
        const char* name;
        std::string path;
        bool tokenHeader;
    };
    for (const Case& c : {Case{"the token header", away, true}, Case{"the secret in the query", away + "&api_secret=" + secret, false}}) {
        SCOPED_TRACE(c.name);
        // A new capture for each case, so the count of 1 below belongs to this transfer alone.
        Engine::LogCapture captured;
        WebRequest request = WebRequest::Post(origin.Url(c.path), "{\"report\":1}");
        if (c.tokenHeader) request.SetRequestHeader("x-api-token", token);
        const WebResponse r = Run(request);
        EXPECT_EQ(r.result, WebResult::ConnectionError);
        EXPECT_NE(r.error.find("redirect to https://127.0.0.1:" + std::to_string(elsewhere.Server().Port()) + " was refused"), std::string::npos) << r.error;
        EXPECT_TRUE(elsewhere.Records("/hallOfFame").empty()) << "the other origin never hears the request";
        ASSERT_EQ(captured.CountContaining("was refused: the request carries a secret"), 1);
        // The log has to report the refusal without quoting either secret.
        for (const auto& e : captured.Entries()) {
            EXPECT_EQ(e.text.find(token), std::string::npos) << e.text;
            EXPECT_EQ(e.text.find(secret), std::string::npos) << e.text;
        }
        EXPECT_EQ(HttpJournal().back()["error"], r.error);
    }
    // One hit for each of the two cases: a refused redirect is not tried again.
    EXPECT_EQ(origin.redirected, 2);

    // Same origin: followed, with the method, body and token kept (307).
    WebRequest same = WebRequest::Post(origin.Url("/redirect?to=" + Url::Escape(origin.Url("/echo"))), "{\"report\":2}");
    same.SetRequestHeader("x-api-token", token);
    const WebResponse followed = Run(same);
    ASSERT_EQ(followed.result, WebResult::Success) << followed.error;
    const auto echo = nlohmann::json::parse(followed.text);
    EXPECT_EQ(echo["method"], "POST");
    EXPECT_EQ(echo["body"], "{\"report\":2}");
    EXPECT_EQ(echo["token"], token);
    // After a followed redirect the request reports the final address, not the one it was created
    // with.
    EXPECT_EQ(same.Address(), origin.Url("/echo"));

    // The token puts this request under the same redirect rule as the ones above. /loop never
    // stops redirecting, so the error shows that the limit of 3 ended the chase.
    WebRequest loop = WebRequest::Post(origin.Url("/loop"), "{}");
    loop.SetRequestHeader("x-api-token", token);
    EXPECT_NE(Run(loop).error.find("more than 3 redirects"), std::string::npos);

    // Without a secret the redirect is followed on libcurl's rules (https only).
    WebRequest plain = WebRequest::Post(origin.Url(away), "{}");
    // A 401 can come only from the other peer, which proves that the redirect was followed. The
    // settings still hold both secrets, but this request carries neither of them.
    EXPECT_EQ(Run(plain).status, 401) << "the devserver refuses a report without its token";
    // This is the first report that peer has recorded, as the two refused requests never reached
    // it.
    EXPECT_EQ(elsewhere.Records("/hallOfFame").size(), 1u);
}

TEST_F(WebRequestTest, ADroppedConnectionIsAConnectionError) {
    auto& peer = Peer({DevserverTest::MakeFault("drop")});
    WebRequest request = WebRequest::Post(peer.Base() + "/pre_ads", "{}");
    const WebResponse r = Run(request);
    EXPECT_EQ(r.result, WebResult::ConnectionError) << r.error;
    EXPECT_FALSE(r.error.empty());
}

// Runs one GET inside a coroutine and counts the frames that pass while it is suspended. Set `url`
// before starting Fetch.
class Waiter : public Engine::Component {
public:
    std::string url;
    bool finished = false;
    WebResult result = WebResult::InProgress;
    long long framesWhileWaiting = 0;

    Engine::Routine Fetch() {
        // A local of the coroutine, so it stays alive across the co_await and goes when the
        // coroutine's frame is destroyed.
        WebRequest request = WebRequest::Get(url);
        const long long before = world().FrameCount();
        co_await request.SendWebRequest();
        framesWhileWaiting = world().FrameCount() - before;
        result = request.Result();
        // Set last, so a test that sees it true can read the result and the frame count.
        finished = true;
    }
};

TEST_F(WebRequestTest, ARoutineWaitsForItsTransferWhileFramesGoOn) {
    EchoServer& peer = Echo();
    auto* waiter = Engine::GameObject::Create("Waiter")->AddComponent<Waiter>();
    waiter->url = peer.Url("/slow?ms=300");
    waiter->StartCoroutine(waiter->Fetch());
    // Starting the routine must return at once, with the transfer still open.
    EXPECT_FALSE(waiter->finished);
    ASSERT_TRUE(WebTest::PumpUntil(world, [&] { return waiter->finished; }));
    EXPECT_EQ(waiter->result, WebResult::Success);
    // 300 ms of waiting at one frame per millisecond or so: the loop never stood still.
    EXPECT_GT(waiter->framesWhileWaiting, 20);
}

TEST_F(WebRequestTest, StoppingTheWaitingRoutineAbortsTheTransfer) {
    EchoServer& peer = Echo();
    auto* owner = Engine::GameObject::Create("Waiter");
    auto* waiter = owner->AddComponent<Waiter>();
    waiter->url = peer.Url("/slow?ms=800");
    waiter->StartCoroutine(waiter->Fetch());
    // 100 of the 800 ms: the transfer has started, and its answer is still far off.
    WebTest::PumpFor(world, 100ms);
    EXPECT_EQ(WebClient::Current().InFlight(), 1u);
    Engine::GameObject::Destroy(owner);
    // One frame after Destroy is all the transfer gets to disappear.
    world.Frame(1.0f / 60.0f);
    EXPECT_EQ(WebClient::Current().InFlight(), 0u);
    const auto http = HttpJournal();
    // An aborted transfer still leaves its one journal line, with the abort as its error.
    ASSERT_EQ(http.size(), 1u);
    EXPECT_EQ(http[0]["error"], "the request was aborted");
}

TEST_F(WebRequestTest, TlsPeersAreVerifiedAgainstTheConfiguredCaFile) {
    auto& peer = Peer({}, true);
    auto& stranger = Peer({}, true);  // a different self-signed certificate

    BuildSettings::Set("ca_file", peer.Server().CaFile().string());
    WebRequest trusted = WebRequest::Get(peer.Base() + "/remote-config");
    EXPECT_EQ(Run(trusted).result, WebResult::Success) << trusted.Error();

    // The same peer as before with only the CA file changed, so the failure must come from the
    // certificate. It also shows that a new value applies to the next request.
    BuildSettings::Set("ca_file", stranger.Server().CaFile().string());
    WebRequest wrongCa = WebRequest::Get(peer.Base() + "/remote-config");
    const WebResponse r = Run(wrongCa);
    EXPECT_EQ(r.result, WebResult::ConnectionError);
    EXPECT_NE(r.error.find("certificate"), std::string::npos) << r.error;

    BuildSettings::Set("ca_file", "");
    WebRequest systemCas = WebRequest::Get(peer.Base() + "/remote-config");
    EXPECT_EQ(Run(systemCas).result, WebResult::ConnectionError);
}

TEST_F(WebRequestTest, TexturesAreDecodedFromTheDownloadedPicture) {
    auto& peer = Peer();
    WebRequest icon = WebRequest::GetTexture(peer.Base() + "/icons/com.ferrox.jellylink.png");
    const WebResponse r = Run(icon);
    ASSERT_EQ(r.result, WebResult::Success) << r.error;
    ASSERT_TRUE(r.texture);
    EXPECT_EQ(r.texture->Width(), 192);
    EXPECT_EQ(r.texture->Height(), 192);
    // Four bytes per pixel, 147456 in all.
    ASSERT_EQ(r.texture->Pixels().size(), 192u * 192u * 4u);
    // Index 3 is the fourth byte of the first pixel, its alpha.
    EXPECT_EQ(r.texture->Pixels()[3], 0) << "the rounded corner is transparent";
    // Row 96, column 96: (96 * 192 + 96) * 4 + 3 = 74115, the alpha of that pixel.
    EXPECT_EQ(r.texture->Pixels()[(96 * 192 + 96) * 4 + 3], 255) << "the middle is opaque";

    // The download itself works, but the content is no picture. That has to count as a processing
    // error, not a connection or protocol error, and leave the texture empty.
    WebRequest notAPicture = WebRequest::GetTexture(peer.Base() + "/remote-config");
    const WebResponse bad = Run(notAPicture);
    EXPECT_EQ(bad.result, WebResult::DataProcessingError);
    EXPECT_FALSE(bad.texture);
}

TEST(TextureTest, RefusesPicturesTooLargeToHold) {
    // A PNG header that claims 100000 x 100000 pixels: refused before any decoding.
    std::string png = "\x89PNG\r\n\x1a\n";
    // The length is given because the text starts with zero bytes; without it std::string would
    // stop at the first one and append nothing.
    png += std::string("\x00\x00\x00\x0dIHDR", 8);
    // Width and height are four bytes each with the highest first, and 0x000186a0 is 100000. At
    // four bytes per pixel such a picture would take 40 GB.
    png += std::string("\x00\x01\x86\xa0\x00\x01\x86\xa0\x08\x06\x00\x00\x00", 13);
    png += std::string(4, '\0');
    std::string error;
    EXPECT_EQ(Texture2D::Decode(png, error), nullptr);
    EXPECT_NE(error.find("larger than 4096"), std::string::npos) << error;
    // Input that is empty or has another signature also gives null instead of throwing.
    EXPECT_EQ(Texture2D::Decode("", error), nullptr);
    EXPECT_EQ(Texture2D::Decode("GIF89a garbage", error), nullptr);
}

}  // namespace
}  // namespace Platform::Web
