// The devserver's state directory, its faults on demand, and the built program itself run as
// a child process the way the README starts it.
#include <fcntl.h>
#include "Support/TestPaths.h"
#include <gtest/gtest.h>
#include <httplib.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "Platform/Application/BuildSettings.h"
#include "Platform/Engine/World.h"
#include "Platform/Web/WebClient.h"
#include "Platform/Web/WebRequest.h"
#include "devserver/PrivateFile.h"
#include "Platform/Application/ChildProcess.h"
#include "tools/devserver/ClientEnvelope.h"
#include "Support/TestDevServer.h"
#include "Support/WorldPump.h"

// Tests the devserver from inside and from outside. Servers started one after another on a single
// directory show what is kept, what is replaced and who may read it. A server in the test's own
// process is then given faults, which take the place of its normal answers until they are
// exchanged for others. Last, the built executable is run: the settings file it writes configures
// the game's web layer, a sealed request goes out, the signed answer is verified, and a signal
// ends the program.
extern char** environ;

namespace DevserverTest {
namespace {

using Json = nlohmann::ordered_json;

// A file that cannot be opened gives an empty string, which then fails in the JSON parser of the
// callers.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(DevServerStateTest, KeysAndSecretsArePrivateAndKeptAcrossStarts) {
    const fs::path state = UniqueTempDir("coverun-devserver-state");
    Devserver::DevServerOptions o;
    o.port = 0;
    // A directory below the temporary one, so that the server has to create it and set its
    // permissions itself.
    o.stateDir = state / "fresh";
    o.keyBits = 2048;
    o.quiet = true;
    // Declared outside the block because they must outlive the first server, to be compared with
    // what the later ones load.
    std::string clientPem, token;
    {
        Devserver::DevServer first(o);
        ASSERT_EQ(first.Start(), "");
        clientPem = first.Keys().ClientPublicPem();
        token = first.Keys().GetSecrets().apiToken;
    }
    // Octal modes: 0700 lets only the owner enter the directories, and 0600 below lets only the
    // owner read and write the files. The overlay is among them because it holds the API token and
    // secret too.
    EXPECT_EQ(Devserver::PrivateFile::Mode(o.stateDir), 0700);
    EXPECT_EQ(Devserver::PrivateFile::Mode(o.stateDir / "keys"), 0700);
    for (const char* f : {"keys/client_private.pem", "keys/server_private.pem", "secrets.json", "settings_overlay.json"}) {
        EXPECT_EQ(Devserver::PrivateFile::Mode(o.stateDir / f), 0600) << f;
    }
    // Public keys: SubjectPublicKeyInfo PEM, 64 characters a line, each line ended by a line feed.
    std::istringstream lines(clientPem);
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, "-----BEGIN PUBLIC KEY-----");
    std::vector<std::string> body;
    while (std::getline(lines, line) && line != "-----END PUBLIC KEY-----") body.push_back(line);
    // The loop also ends when the text runs out, so this tells a complete key from one cut short.
    EXPECT_EQ(line, "-----END PUBLIC KEY-----");
    // The last line may be shorter and is left out. Writing i + 1 < size() keeps an empty body
    // from wrapping round, as size() - 1 would.
    for (std::size_t i = 0; i + 1 < body.size(); ++i) EXPECT_EQ(body[i].size(), 64u);
    // getline drops the line feeds, so the final one can only be checked on the text itself.
    EXPECT_EQ(clientPem.back(), '\n');

    // The secrets have their forms, and the overlay tells the game everything it needs.
    EXPECT_EQ(token.size(), 36u);
    const Json overlay = Json::parse(ReadFile(o.stateDir / "settings_overlay.json"));
    for (const char* key : {"hub_backend_url", "ad_reward_url", "api_token", "client_public_key", "server_public_key", "measurement_endpoint",
                            "firebase_app_id", "api_secret", "remote_config_url", "analytics_collector_url", "ca_file"}) {
        EXPECT_TRUE(overlay.contains(key) && overlay[key].is_string()) << key;
    }
    // The game reads its token from this file, so it must match the one the server holds in
    // memory.
    EXPECT_EQ(overlay["api_token"], token);
    EXPECT_EQ(overlay["firebase_app_id"].get<std::string>().size(), 45u);
    EXPECT_EQ(overlay["api_secret"].get<std::string>().size(), 22u);

    {
        Devserver::DevServer second(o);
        ASSERT_EQ(second.Start(), "");
        // The same key and token after a new start mean that a game configured earlier can go on
        // using its settings.
        EXPECT_EQ(second.Keys().ClientPublicPem(), clientPem);
        EXPECT_EQ(second.Keys().GetSecrets().apiToken, token);
    }
    // A broken secrets file is replaced, not trusted.
    {
        std::ofstream(o.stateDir / "secrets.json") << "{\"api_token\": \"short\"}";
    }
    {
        Devserver::DevServer third(o);
        ASSERT_EQ(third.Start(), "");
        EXPECT_NE(third.Keys().GetSecrets().apiToken, token);
        // The inequality above would also hold if "short" had been taken from the file; the length
        // shows that a proper token was made.
        EXPECT_EQ(third.Keys().GetSecrets().apiToken.size(), 36u);
    }
    std::error_code ec;
    fs::remove_all(state, ec);
}

TEST(DevServerFaultTest, FaultsComeOnDemandAndOnlyWhereAsked) {
    // Each fault is written as a kind, then @ and the path it applies to.
    TestDevServer server({MakeFault("500@/hallOfFame"), MakeFault("429@/remote-config"), MakeFault("badjson@/pre_ads"), MakeFault("slow=200@/icons/a.png")});
    httplib::Client client("127.0.0.1", server.Server().Port());
    auto fiveHundred = client.Post("/hallOfFame", "{}", "application/json");
    EXPECT_EQ(fiveHundred->status, 500);
    auto throttled = client.Get("/remote-config");
    EXPECT_EQ(throttled->status, 429);
    EXPECT_EQ(throttled->get_header_value("Retry-After"), "1");
    auto bad = client.Post("/pre_ads", "{}", "application/json");
    // The status stays 200 here, so a client that checks only the status would take the broken
    // body for a good answer.
    EXPECT_EQ(bad->status, 200);
    EXPECT_TRUE(Json::parse(bad->body, nullptr, false).is_discarded());
    auto slow = client.Get("/icons/a.png");
    EXPECT_EQ(slow->status, 200);
    // 401 is not among the faults set, so this answer is the server's own; the request carries no
    // token.
    EXPECT_EQ(client.Post("/", "{}", "application/json")->status, 401) << "an unfaulted path answers normally";
    const auto records = server.Records();
    // One record for each of the five requests, in order of arrival, which is why index 3 below is
    // the slow icon.
    ASSERT_EQ(records.size(), 5u);
    EXPECT_EQ(records[0]["verdict"], "fault");
    EXPECT_TRUE(records[3]["detail"].get<std::string>().starts_with("slow=200")) << records[3]["detail"];

    // Replaces the earlier faults: this path gave 429 before and now gives an empty 200. A fault
    // without a path applies here as well.
    server.Server().SetFaults({MakeFault("empty")});
    auto empty = client.Get("/remote-config");
    EXPECT_EQ(empty->status, 200);
    EXPECT_TRUE(empty->body.empty());

    server.Server().SetFaults({MakeFault("drop")});
    // A result without a response converts to false, so no status may be read from it.
    EXPECT_FALSE(client.Get("/remote-config")) << "the connection closes before the answer is complete";

    std::string error;
    // In turn: no delay, a negative delay, a status that is not offered as a fault, a path without
    // its leading slash, and text after the number.
    for (const char* wrong : {"slow=", "slow=-1", "404", "drop@nopath", "slow=10x"}) EXPECT_FALSE(Devserver::Fault::Parse(wrong, error)) << wrong;
}

// The built program as a child process: its standard output read by the test, its standard
// error inherited.
Platform::Application::ChildProcess Child(std::vector<std::string> argv) {
    Platform::Application::ChildProcess::Options o;
    o.argv = std::move(argv);
    // Captured so that ReadUntil can wait for a line, which is how the tests know how far the
    // program has come.
    o.out.stream = Platform::Application::ChildProcess::Stream::Capture;
    o.timeLimitSeconds = 300;
    return Platform::Application::ChildProcess(std::move(o));
}

TEST(DevServerProgramTest, TheBuiltProgramServesTheGameAndStopsCleanly) {
    const fs::path state = UniqueTempDir("coverun-devserver-program");
    const std::string program = std::string(COVERUN_BINARY_DIR) + "/coverun-devserver";
    // The settings are shared by the whole process, so values left by an earlier test are cleared
    // before the overlay is applied.
    Platform::Application::BuildSettings::ResetForTests();
    {
        auto child = Child({program, "--port", "0", "--state", state.string(), "--key-bits", "2048", "--fault", "500@/pre_ads"});
        // The lines checked next have to be printed before this marker, and the overlay is read
        // only after it.
        const std::string& out = child.ReadUntil("Settings for the game", std::chrono::seconds(60));
        ASSERT_NE(out.find("Generating 2 RSA key pairs of 2048 bits"), std::string::npos) << out;
        ASSERT_NE(out.find("Fault on demand: 500@/pre_ads"), std::string::npos) << out;
        const auto at = out.find("Listening on http://127.0.0.1:");
        ASSERT_NE(at, std::string::npos) << out;

        // The game's side: settings from the overlay, requests through the web layer.
        ASSERT_TRUE(Platform::Application::BuildSettings::ApplyOverlay(state / "settings_overlay.json"));
        const Json settings = Json::parse(ReadFile(state / "settings_overlay.json"));
        // Sealed with the client public key, while the answer is verified further down with the
        // server public key: each direction has its own pair.
        const std::string sealed = ClientEnvelope::Seal(settings["client_public_key"],
                                                        R"({"ref_code":"","action":"cove_run_level_completed","on_fire":false,"multiplier":1})");
        const std::string body = Json{{"user", "player-7"}, {"data", sealed}}.dump();
        {
            Platform::Engine::World world;
            // Starts a request and returns at once; it is finished only while the world is pumped,
            // so both requests are under way together.
            auto post = [&](const std::string& url) {
                auto r = Platform::Web::WebRequest::Post(url, body);
                r.SetRequestHeader("Content-Type", "application/json");
                r.SetRequestHeader("x-api-token", settings["api_token"]);
                r.Send(Platform::Web::WebClient::Current());
                return r;
            };
            auto counted = post(Platform::Application::BuildSettings::Get("hub_backend_url") + "/hallOfFame");
            auto faulted = post(Platform::Application::BuildSettings::Get("hub_backend_url") + "/pre_ads");
            ASSERT_TRUE(WebTest::PumpUntil(world, [&] { return counted.IsDone() && faulted.IsDone(); }));
            ASSERT_EQ(counted.Result(), Platform::Web::WebResult::Success) << counted.Error();
            const auto payload = ClientEnvelope::Verify(settings["server_public_key"], Json::parse(counted.Text())["data"].get<std::string>());
            ASSERT_TRUE(payload);
            // The state directory is new, so this is the first completion counted for the player.
            EXPECT_EQ(Json::parse(*payload)["count"], 1);
            // An HTTP error status counts as a protocol error, and the code remains readable.
            EXPECT_EQ(faulted.Result(), Platform::Web::WebResult::ProtocolError);
            EXPECT_EQ(faulted.ResponseCode(), 500);
        }
        // The program must handle the signal, say that it is stopping and exit successfully; being
        // killed by it would fail the check on stopped.
        child.Signal(SIGTERM);
        EXPECT_NE(child.ReadUntil("Stopping.", std::chrono::seconds(10)).find("Stopping."), std::string::npos);
        const auto stopped = child.Wait();
        EXPECT_TRUE(stopped.Succeeded()) << stopped.Describe();
        EXPECT_EQ(out.find(settings["api_token"].get<std::string>()), std::string::npos) << "the token is never printed";
        EXPECT_EQ(out.find(settings["api_secret"].get<std::string>()), std::string::npos) << "the secret is never printed";
    }
    {
        // The second start finds its keys.
        auto again = Child({program, "--port", "0", "--state", state.string(), "--quiet"});
        // No marker is awaited in this quiet run, so the program gets a fixed time to start before
        // the signal.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        again.Signal(SIGTERM);
        // Here the text must be absent: finding it would mean that the stored keys were not used
        // again.
        EXPECT_EQ(again.ReadUntil("Generating", std::chrono::seconds(5)).find("Generating"), std::string::npos);
        EXPECT_TRUE(again.Wait().Succeeded());
    }
    {
        const auto wrong = Child({program, "--fault", "sometimes"}).Wait();
        // Checks exited first, because the exit code has meaning only if the program ended by
        // itself and not by a signal.
        EXPECT_TRUE(wrong.exited && wrong.exitCode == 2) << wrong.Describe();
    }
    // The overlay points at a server that has stopped, so its addresses must not reach the tests
    // that follow.
    Platform::Application::BuildSettings::ResetForTests();
    std::error_code ec;
    fs::remove_all(state, ec);
}

}  // namespace
}  // namespace DevserverTest
