// The whole chain as a player and an operator would run it: the built devserver started the way
// the README says (small keys, a temporary state), the built hublo signing a player in, and the
// built game played headless from a script, then the devserver's records read back over HTTP.
#include <gtest/gtest.h>
#include "Support/TestPaths.h"
#include <httplib.h>

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <thread>

#include "Platform/Application/ChildProcess.h"
#include "Support/TestDevServer.h"

namespace DevserverTest {
namespace {

using Json = nlohmann::json;
using namespace std::chrono_literals;
using Platform::Application::ChildProcess;

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string Program(const char* name) { return std::string(COVERUN_BINARY_DIR) + "/" + name; }

// One line of the script: at `t`, `what` (the members after "t").
struct Step {
    double t;
    std::string what;
};

std::string Script(std::vector<Step> steps) {
    std::stable_sort(steps.begin(), steps.end(), [](const Step& a, const Step& b) { return a.t < b.t; });
    std::string out;
    for (const Step& s : steps) out += "{\"t\":" + std::to_string(s.t) + "," + s.what + "}\n";
    return out;
}

// One level of the open-water fixture: tap to play at `start`, a straight route up the middle
// (through the second level's coin) and the level complete page left by its backdrop. These runs
// have no remote configuration, so no interstitial follows.
void PlayLevel(std::vector<Step>& steps, double start, double swimmerX) {
    steps.push_back({start, "\"click\":\"TapToPlayButton\""});
    const std::string x1 = std::to_string(swimmerX * 0.4), x2 = std::to_string(swimmerX * 0.8), x3 = std::to_string(swimmerX);
    steps.push_back({start + 1, "\"drag\":[[0,-6],[" + x1 + ",-4],[" + x2 + ",-2],[" + x3 + ",0.5]],\"duration\":1.0,\"space\":\"world\""});
    steps.push_back({start + 10, "\"tap\":[270,80]"});
}

class DevServerPlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = UniqueTempDir("coverun-play");
        state = root / "devserver";
        data = root / "player";
        fs::create_directories(data);
    }
    void TearDown() override {
        server.reset();
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    // Starts the built devserver on a free port; its output goes to devserver.out.
    void StartServer(std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {Program("coverun-devserver"), "--port", "0", "--state", state.string(), "--key-bits", "2048"};
        args.insert(args.end(), extra.begin(), extra.end());
        server = std::make_unique<ChildProcess>(ToFiles(std::move(args), "devserver"));
        const auto deadline = std::chrono::steady_clock::now() + 90s;
        std::string out;
        while ((out = ReadAll(root / "devserver.out")).find("Settings for the game") == std::string::npos) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << out << ReadAll(root / "devserver.err");
            std::this_thread::sleep_for(20ms);
        }
        const std::string marker = "Listening on ";
        const auto at = out.find(marker);
        ASSERT_NE(at, std::string::npos) << out;
        base = out.substr(at + marker.size(), out.find('\n', at) - at - marker.size());
        port = std::stoi(base.substr(base.rfind(':') + 1));
        settings = Json::parse(ReadAll(state / "settings_overlay.json"));
    }

    // The devserver's settings overlay, less its remote configuration: with none, the typed
    // defaults keep interstitials and the alert off, so the script's taps land on the same
    // screens on every run.
    fs::path Overlay(bool trustTheDevserver) {
        Json s = settings;
        s["remote_config_url"] = "";
        // Without the devserver's own authority its certificate does not verify.
        if (!trustTheDevserver) s["ca_file"] = "";
        const fs::path out = root / "overlay.json";
        std::ofstream(out) << s.dump();
        return out;
    }

    int Run(std::vector<std::string> args, const std::string& name) {
        const ChildProcess::Result r = ChildProcess::Run(ToFiles(std::move(args), name));
        return r.exited ? r.exitCode : 128 + r.signal;
    }

    // A program whose standard output and error go to NAME.out and NAME.err.
    ChildProcess::Options ToFiles(std::vector<std::string> args, const std::string& name) const {
        ChildProcess::Options o;
        o.argv = std::move(args);
        o.out = {ChildProcess::Stream::File, root / (name + ".out")};
        o.err = {ChildProcess::Stream::File, root / (name + ".err")};
        o.timeLimitSeconds = 600;
        return o;
    }

    // The game, headless, on the open-water levels with the devserver's settings overlay.
    int Play(const std::string& script, double seconds, const fs::path& overlay) {
        std::ofstream(root / "script.jsonl") << script;
        return Run({Program("coverun"), "--headless", "--seconds", std::to_string(seconds), "--seed", "3", "--levels",
                    std::string(COVERUN_FIXTURES_DIR) + "/levels/open_water.json", "--script", (root / "script.jsonl").string(), "--data-dir",
                    data.string(), "--settings", overlay.string(), "--journal", (root / "journal.jsonl").string()},
                   "game");
    }

    Json Records(const std::string& path) {
        std::unique_ptr<httplib::Client> client;
        if (base.starts_with("https")) {
            client = std::make_unique<httplib::Client>(base);
            client->set_ca_cert_path(settings["ca_file"].get<std::string>().c_str());
        } else {
            client = std::make_unique<httplib::Client>("127.0.0.1", port);
        }
        auto r = client->Get("/records?path=" + httplib::detail::encode_query_param(path));
        if (!r || r->status != 200) {
            ADD_FAILURE() << "GET /records failed";
            return Json::array();
        }
        return Json::parse(r->body)["records"];
    }

    std::vector<Json> Journal(const std::string& event) {
        std::vector<Json> out;
        std::ifstream in(root / "journal.jsonl");
        for (std::string line; std::getline(in, line);) {
            Json j = Json::parse(line);
            if (j["event"] == event) out.push_back(std::move(j));
        }
        return out;
    }

    fs::path root, state, data;
    std::unique_ptr<ChildProcess> server;
    std::string base;
    int port = 0;
    Json settings;
};

TEST_F(DevServerPlayTest, ThreeWonLevelsReachTheBackendAndTheParentAppStream) {
    StartServer();
    ASSERT_EQ(Run({Program("hublo"), "--data-dir", data.string(), "signin", "--user", "player-1", "--ref", "FRIEND42"}, "hublo"), 0)
        << ReadAll(root / "hublo.err");

    // The skins store opened and closed on the menu, three levels won, then play on past the
    // two-minute mark.
    std::vector<Step> steps = {{3.0, "\"click\":\"StoreButton\""}, {4.5, "\"click\":\"StoreCloseButton\""}};
    PlayLevel(steps, 6, 0.0);
    PlayLevel(steps, 25, 0.0);
    PlayLevel(steps, 44, 1.0);
    steps.push_back({140, "\"quit\":true"});
    ASSERT_EQ(Play(Script(steps), 150, Overlay(true)), 0) << ReadAll(root / "game.err").substr(0, 4000);

    std::size_t won = 0;
    for (const Json& r : Journal("level_result")) won += r["won"].get<bool>() ? 1 : 0;
    ASSERT_EQ(won, 3u) << "the script wins three levels";

    // Each completion counted once, decrypted and valid.
    const Json counted = Records("/hallOfFame");
    ASSERT_EQ(counted.size(), 3u) << counted.dump(1);
    for (const Json& r : counted) {
        EXPECT_EQ(r["verdict"], "ok") << r.dump();
        EXPECT_EQ(r["user"], "player-1");
        EXPECT_EQ(r["body"]["action"], "cove_run_level_completed");
        EXPECT_EQ(r["body"]["ref_code"], "FRIEND42");
    }
    // Every advertisement revenue the game reported arrived valid.
    for (const Json& r : Records("/pre_ads")) EXPECT_EQ(r["verdict"], "ok") << r.dump();

    // Every event the game sent to the parent-app stream arrived once, judged valid, stamped
    // with the hub identity.
    std::map<std::string, int> sent;
    for (const Json& a : Journal("analytics")) {
        for (const Json& target : a["targets"]) sent[a["name"].get<std::string>()] += target == "ParentApp" ? 1 : 0;
    }
    std::map<std::string, int> collected;
    for (const Json& r : Records("/mp/collect")) {
        EXPECT_EQ(r["verdict"], "valid") << r.dump();
        ASSERT_TRUE(r["body"].is_object()) << r.dump();
        EXPECT_EQ(r["body"]["app_instance_id"].get<std::string>().size(), 32u);
        for (const Json& e : r["body"]["events"]) {
            collected[e["name"].get<std::string>()] += 1;
            EXPECT_EQ(e["params"]["user_id"], "player-1") << e.dump();
            EXPECT_TRUE(e["params"]["is_vpn"] == "True" || e["params"]["is_vpn"] == "False") << e.dump();
        }
    }
    std::erase_if(sent, [](const auto& kv) { return kv.second == 0; });
    EXPECT_EQ(collected, sent);
    // The heartbeat 120 s after the first tap-to-play is the game's only standard event: the
    // skins store's opening raises none.
    EXPECT_EQ(collected["two_min_event"], 1);
    EXPECT_EQ(collected.count("shop_shown"), 0u);
}

// A peer that fails in every way the backend and the collector can: the game still plays, and
// neither the API token nor the API secret shows in anything the run leaves behind.
TEST_F(DevServerPlayTest, AFaultyPeerLeavesNoSecretInAnyOutput) {
    struct Case {
        std::vector<std::string> faults;
        bool tls;
        bool httpErrors;  // some transfer ends without a 200
    };
    const Case cases[] = {
        {{"--fault", "500@/hallOfFame", "--fault", "429@/mp/collect", "--fault", "drop@/pre_ads"}, false, true},
        {{"--fault", "badsig@/hallOfFame", "--fault", "badjson@/mp/collect", "--fault", "empty@/pre_ads"}, false, false},
        // A certificate the game cannot verify: the overlay's CA file is left out.
        {{"--tls"}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.faults.size() > 1 ? c.faults[1] : "tls");
        server.reset();
        std::error_code ec;
        fs::remove_all(data, ec);
        fs::remove_all(state, ec);
        fs::create_directories(data);
        StartServer(c.faults);
        ASSERT_EQ(Run({Program("hublo"), "--data-dir", data.string(), "signin", "--user", "player-1", "--ref", "FRIEND42"}, "hublo"), 0);
        const fs::path overlay = Overlay(!c.tls);
        std::vector<Step> steps;
        PlayLevel(steps, 4, 0.0);
        steps.push_back({130, "\"quit\":true"});
        ASSERT_EQ(Play(Script(steps), 135, overlay), 0) << ReadAll(root / "game.err").substr(0, 4000);

        // The requests went out and failed as asked.
        std::size_t failed = 0, requests = 0;
        for (const Json& h : Journal("http")) {
            ++requests;
            failed += h["status"] != 200 ? 1 : 0;
        }
        EXPECT_GT(requests, 0u);
        EXPECT_EQ(failed > 0, c.httpErrors);
        if (!c.tls) {
            EXPECT_EQ(Records("/hallOfFame").size(), 1u) << "one completion, one request: nothing retried";
        } else {
            EXPECT_EQ(Records("/hallOfFame").size(), 0u) << "nothing is sent to an unverified peer";
        }

        const std::string token = settings["api_token"], secret = settings["api_secret"];
        ASSERT_EQ(token.size(), 36u);
        ASSERT_EQ(secret.size(), 22u);
        std::vector<fs::path> outputs = {root / "game.out", root / "game.err", root / "journal.jsonl", root / "devserver.out",
                                         root / "devserver.err"};
        // The player's files: the log, the save, the preferences, the analytics queue, the hub store.
        for (const auto& entry : fs::recursive_directory_iterator(data)) {
            if (entry.is_regular_file()) outputs.push_back(entry.path());
        }
        bool sawLog = false;
        for (const fs::path& p : outputs) {
            const std::string text = ReadAll(p);
            sawLog = sawLog || text.find("--> Error: ") != std::string::npos;
            EXPECT_EQ(text.find(token), std::string::npos) << p << " holds the API token";
            EXPECT_EQ(text.find(secret), std::string::npos) << p << " holds the API secret";
        }
        EXPECT_TRUE(sawLog) << "the failures were logged";
    }
}

}  // namespace
}  // namespace DevserverTest
