// A whole headless run of 30 levels with the test SDK's interstitial revenue staged to drop:
// interstitials at the occasions, then the on-fire period starting in the hub, our interstitials
// resting and the alert advertising the promoted game; the pacing keys carry over a restart.
// Read back from the journal, the preferences file and `hublo status`, as QA would.
#include <gtest/gtest.h>
#include "Support/TestPaths.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "App/GameApp.h"
#include "App/HeadlessDriver.h"
#include "App/LevelChecker.h"
#include "App/ScriptPlayer.h"
#include "Brio/Scripts/AdsBreak.h"
#include "Brio/Scripts/AdsManager.h"
#include "Brio/Scripts/InterstitialPacing.h"
#include "Brio/Scripts/OnFireAlert.h"
#include "Game/Scripts/Controllers/GameController.h"
#include "Game/Scripts/Controllers/LevelController.h"
#include "Game/Scripts/LevelsSystem/LevelsFile.h"
#include "Platform/AndroidBridge/Desktop/ContentProviderHelper.h"
#include "Platform/AndroidBridge/Desktop/DesktopJavaRuntime.h"
#include "Platform/AndroidBridge/Desktop/HubStore.h"
#include "Platform/Application/BuildSettings.h"
#include "Platform/Application/ChildProcess.h"
#include "Platform/Application/Paths.h"
#include "Platform/Engine/Input.h"
#include "Platform/Engine/World.h"
#include "Platform/Packages/AdsSdk.h"
#include "Platform/Packages/RemoteConfig.h"
#include "Platform/Prefs/Prefs.h"
#include "Platform/Render/Camera.h"
#include "Platform/Render/OffscreenRenderer.h"
#include "Platform/TemplateCore/SaveController.h"
#include "Platform/TemplateCore/UIController.h"
#include "Platform/UI/UIQuery.h"
#include "Game/Scripts/UI/UIComplete.h"
#include "Game/Scripts/UI/UIGame.h"
#include "Game/Scripts/UI/UIGameOver.h"
#include "Game/Scripts/UI/UIMainMenu.h"

namespace App {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using Platform::Engine::Input;
using Platform::Engine::Vector2;
using Platform::Engine::Vector3;
using Platform::TemplateCore::UIController;

constexpr const char* kUs = "com.ferrox.coverun";
constexpr const char* kPromoted = "com.ferrox.troopblaster";
constexpr int kLevels = 30;

bool Displayed(const Platform::TemplateCore::UIPage* page) { return page && page->IsPageDisplayed(); }

// A winning route for each of the first `count` shipped levels, found by playing the planner's
// candidates through the real simulation before the run; a level without one is left out.
const std::map<int, std::vector<Vector3>>& WinningRoutes(int count) {
    static const std::map<int, std::vector<Vector3>> routes = [count] {
        std::map<int, std::vector<Vector3>> found;
        const auto loaded = Kestrel::CoveRun::LevelsFile::Load(Kestrel::CoveRun::LevelsFile::DefaultPath());
        if (!loaded.Ok() || loaded.database->LevelsAmount() == 0) return found;
        const auto& levels = loaded.database->LevelsList();
        for (int i = 0; i < count && i < static_cast<int>(levels.size()); ++i) {
            for (const auto& route : LevelChecker::PlanRoutes(levels[static_cast<std::size_t>(i)])) {
                if (LevelChecker::Play(levels[static_cast<std::size_t>(i)], route).won) {
                    found[i] = route;
                    break;
                }
            }
        }
        return found;
    }();
    return routes;
}

// Plays like a player who always declines the doubled reward: taps to play, draws one of the
// planned routes of the level, takes the page's no-thanks exit, and closes the alert after a
// look at it. Counts level results and quits after `levels` of them.
class PacingPlayer {
public:
    PacingPlayer(int levels, const std::map<int, std::vector<Vector3>>& routes) : levels_(levels), routes_(routes) {}

    void BeforeFrame(GameApp& app) {
        Platform::Engine::World& world = app.World();
        if (!drag_.empty()) return FeedDrag();
        if (cooldown_ > 0) {
            --cooldown_;
            return;
        }
        if (Brio::OnFireAlert* alert = Brio::OnFireAlert::Find(); alert && alert->IsShown()) {
            if (!alertSeen_) {
                alertSeen_ = true;
                if (alert->GameOnFire() && alert->GameOnFire()->bundle) promoted.push_back(*alert->GameOnFire()->bundle);
                cooldown_ = 60;  // a second's look at it
                return;
            }
            alert->Close();
            alertSeen_ = false;
            cooldown_ = 10;
            return;
        }
        // Nothing is pressed while an advertisement or its break is on screen.
        if (::AdsBreak::IsShown()) {
            // COVERUN_PACING_RUN_KEEP=DIR also keeps a picture of the first break, a second in.
            if (const char* keep = std::getenv("COVERUN_PACING_RUN_KEEP"); keep && ++breakFrames_ == 60) {
                Platform::Render::OffscreenRenderer::Screenshot(world, 540, 960, std::filesystem::path(keep) / "pacing-ad-break.png");
            }
            return;
        }
        if (Platform::Packages::AdsSdk::Current().IsShowingFullscreen()) return;

        auto* complete = UIController::GetPage<Kestrel::UIComplete>();
        auto* over = UIController::GetPage<Kestrel::UIGameOver>();
        if (Displayed(complete) || Displayed(over)) {
            if (!resultCounted_) {
                resultCounted_ = true;
                ++results;
                failures_ = Displayed(over) ? failures_ + 1 : 0;
                skipCounted_ = false;
                cooldown_ = 30;
                return;
            }
            // A level lost twice in a row is skipped with a rewarded video, as a player would.
            const char* exit = Displayed(complete) ? "BlackFade" : failures_ >= 2 ? "SkipLevelButton" : "NoThanksButton";
            // Pressed until the page takes it (an early press, during its animation, is ignored).
            if (Click(exit)) {
                if (std::string(exit) == "SkipLevelButton" && !skipCounted_) ++skips;
                skipCounted_ = skipCounted_ || std::string(exit) == "SkipLevelButton";
                cooldown_ = 30;
            }
            return;
        }
        // The menu first: after a lost level the game page stays displayed beneath it.
        if (Displayed(UIController::GetPage<Kestrel::UIMainMenu>())) {
            if (results >= levels_) {
                world.PostQuit();
                return;
            }
            resultCounted_ = drawn_ = false;
            if (Click("TapToPlayButton")) cooldown_ = 45;  // past the menu's hide animation
            return;
        }
        if (Displayed(UIController::GetPage<Kestrel::UIGame>())) {
            auto* level = Kestrel::CoveRun::LevelController::Instance();
            if (!drawn_ && level && level->IsInputActive()) {
                drawn_ = true;
                const int amount = app.Database().LevelsAmount();
                const int index = amount > 0 ? Kestrel::CoveRun::GameController::CurrentLevelIndex() % amount : 0;
                if (auto route = routes_.find(index); route != routes_.end()) {
                    StartDrag(route->second);
                } else {
                    const auto plans = LevelChecker::PlanRoutes(Kestrel::CoveRun::LevelController::CurrentLevel());
                    if (!plans.empty()) StartDrag(plans.front());
                }
            }
            return;
        }
    }

    int results = 0;
    int skips = 0;  // results left through the skip video: no occasion
    std::vector<std::string> promoted;  // the game each alert advertised

private:
    bool Click(const char* name) {
        Platform::Engine::World* world = Platform::Engine::World::CurrentOrNull();
        if (!world) return false;
        const auto centre = Platform::UI::UIQuery::ScreenCenter(*world, name);
        if (!centre) return false;
        Input::QueueDown(*centre);
        Input::QueueUp(*centre);
        return true;
    }
    void StartDrag(const std::vector<Vector3>& route) {
        Platform::Render::Camera* camera = Platform::Render::Camera::Main();
        drag_.clear();
        if (!camera || route.empty()) return;
        for (const Vector3& p : route) {
            const Vector3 s = camera->WorldToScreenPoint(p);
            drag_.push_back({s.x, s.y});
        }
        dragFrames_ = std::max(10, static_cast<int>(route.size() / 3));
        dragFrame_ = 0;
        Input::QueueDown(drag_.front());
    }
    void FeedDrag() {
        ++dragFrame_;
        const double f = static_cast<double>(dragFrame_) / dragFrames_;
        Input::QueueMove(ScriptPlayer::AlongPolyline(drag_, f));
        if (f >= 1.0) {
            Input::QueueUp(drag_.back());
            drag_.clear();
            cooldown_ = 20;
        }
    }

    int levels_;
    const std::map<int, std::vector<Vector3>>& routes_;
    int cooldown_ = 0;
    int failures_ = 0;
    bool drawn_ = false;
    bool resultCounted_ = false;
    bool skipCounted_ = false;
    int breakFrames_ = 0;
    bool alertSeen_ = false;
    std::vector<Vector2> drag_;
    int dragFrame_ = 0, dragFrames_ = 0;
};

class PacingRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device rd;
        dir = fs::temp_directory_path() / ("coverun-pacing-run-" + std::to_string(rd()));
        fs::create_directories(dir);
        Platform::TemplateCore::SaveController::ResetForTests(dir);
        Platform::Prefs::Prefs::ResetForTests();
        ResetServices();
        now = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
        Stage();
    }
    // What earlier tests of the process may have left in the shared services.
    static void ResetServices() {
        Platform::Packages::RemoteConfig::Instance().ResetForTests();
        Platform::Application::BuildSettings::ResetForTests();
        Platform::AndroidBridge::Desktop::DesktopJavaRuntime::Instance().RestoreBuildClasses();
        Platform::AndroidBridge::Desktop::ContentProviderHelper::SetClock(nullptr);
        Brio::InterstitialPacing::SetClock(nullptr);
    }
    void TearDown() override {
        HeadlessDriver::SetAutopilot({});
        ResetServices();
        // COVERUN_PACING_RUN_KEEP=DIR keeps the journals for a look (QA, reports).
        if (const char* keep = std::getenv("COVERUN_PACING_RUN_KEEP")) {
            std::error_code ec;
            for (const char* f : {"journal.jsonl", "journal2.jsonl"}) fs::copy(dir / f, fs::path(keep) / (std::string("pacing-") + f), fs::copy_options::overwrite_existing, ec);
        }
        Platform::TemplateCore::SaveController::ResetForTests();
        Platform::Prefs::Prefs::ResetForTests();
        Platform::Application::Paths::SetDataDir({});
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // The remote rules, the SDK's revenue series and the hub's game list. The hub answers false
    // to every interstitial date (a period of another game ended a minute ago and the cycle is a
    // day), so it is the revenue drop at the fifth interstitial that starts the period.
    void Stage() {
        const json adSetup = {{"Is inter before level enabled", true},  {"Inter interval", 0},
                              {"Inter CPM drop multiplier", 3},         {"Min inter number before CPM", 3},
                              {"Inter shutdown period", 3600},          {"Game on fire period", 1800},
                              {"Game shutdown period", 86400},          {"On fire alert enabled", true},
                              {"On fire alert spot skip counter", 1},   {"On fire default alert", "games"},
                              {"On fire additional alert", "tasks"},    {"On fire additional alert frequency", 2}};
        const json apps = json::array({
            {{"bundle", kUs}, {"title", "Cove Run"}, {"description", "Rescue every swimmer."}},
            {{"bundle", kPromoted}, {"title", "Troop Blaster"}, {"description", "Blast the general's fortress."},
             {"google_play", "https://play.google.com/store/apps/details?id=com.ferrox.troopblaster"}},
            {{"bundle", "com.ferrox.skyhopper"}, {"title", "Sky Hopper"}, {"description", "Hop from cloud to cloud."}},
        });
        std::ofstream(dir / "remote.json") << json{{"ad_setup", adSetup}, {"apps", apps}}.dump(2);
        const json sdk = {{"seed", 3},
                          {"interstitial",
                           {{"load_latency", 0.2}, {"fill_rate", 1}, {"revenue", 0.02}, {"revenue_series", {0.02, 0.021, 0.02, 0.022, 0.005}},
                            {"duration", 1.5}, {"close_after", 0.5}}},
                          {"rewarded", {{"load_latency", 0.2}, {"duration", 2}}}};
        std::ofstream(dir / "ads.json") << sdk.dump(2);
        std::ofstream(dir / "settings.json") << json{{"remote_config_url", (dir / "remote.json").string()},
                                                     {"ads_sdk_settings", (dir / "ads.json").string()}}
                                                    .dump();
        // The hub's list, as `hublo games import` takes it: the promoted game played longest ago.
        std::ofstream(dir / "games.json") << json::array({{{"bundle", kUs}, {"lastPlayDate", now}},
                                                           {{"bundle", kPromoted}, {"lastPlayDate", now - 90000}},
                                                           {{"bundle", "com.ferrox.skyhopper"}, {"lastPlayDate", now - 3600}}})
                                                 .dump();
        ASSERT_EQ(Hublo("games import " + (dir / "games.json").string()).first, 0);
        // A period that ended a minute ago (hublo only sets periods that end later than now).
        using Platform::AndroidBridge::Desktop::HubStore;
        HubStore(dir / "hub.sqlite3", HubStore::Access::Create, HubStore::TOOL_BUSY_TIMEOUT).SetFire("com.ferrox.skyhopper", static_cast<double>(now - 60), "hublo");
    }

    // Runs `hublo --data-dir DIR ARGS`; the exit status and what it printed.
    std::pair<int, std::string> Hublo(const std::string& args) const {
        Platform::Application::ChildProcess::Options hublo;
        hublo.argv = {std::string(COVERUN_BINARY_DIR) + "/hublo", "--data-dir", dir.string()};
        std::istringstream words(args);
        for (std::string word; words >> word;) hublo.argv.push_back(word);
        hublo.out.stream = Platform::Application::ChildProcess::Stream::Capture;
        hublo.errorToOutput = true;
        hublo.timeLimitSeconds = 60;
        const auto r = Platform::Application::ChildProcess::Run(hublo);
        return {r.exited ? r.exitCode : -1, r.out};
    }

    Options Headless(const std::string& journal, double seconds) const {
        Options o;
        o.headless = true;
        o.seconds = seconds;
        o.seed = 7;
        o.dataDir = dir.string();
        o.journal = (dir / journal).string();
        o.settings = (dir / "settings.json").string();
        return o;
    }

    std::vector<json> Journal(const std::string& name) const {
        std::ifstream in(dir / name);
        std::vector<json> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(json::parse(line));
        return lines;
    }
    static std::vector<json> Events(const std::vector<json>& lines, const std::string& name) {
        std::vector<json> out;
        for (const auto& l : lines) {
            if (l["event"] == name) out.push_back(l);
        }
        return out;
    }
    json StoredPrefs() const {
        std::ifstream in(dir / Platform::Prefs::PrefsStore::FILE_NAME);
        std::stringstream s;
        s << in.rdbuf();
        const json doc = json::parse(s.str(), nullptr, false);
        return doc.is_object() && doc.contains("values") ? doc["values"] : json::object();
    }

    fs::path dir;
    std::int64_t now = 0;
};

TEST_F(PacingRunTest, ARevenueDropPausesInterstitialsAndTheAlertPromotesTheGameOnFire) {
    const auto& routes = WinningRoutes(kLevels);
    PacingPlayer player(kLevels, routes);
    HeadlessDriver::SetAutopilot({[&player](GameApp& app) { player.BeforeFrame(app); }});
    ASSERT_EQ(HeadlessDriver::Run(Headless("journal.jsonl", 3600)), 0);
    HeadlessDriver::SetAutopilot({});
    EXPECT_EQ(player.results, kLevels) << "the run played its levels";
    const auto results = Events(Journal("journal.jsonl"), "level_result");
    int won = 0;
    for (const auto& r : results) won += r["won"].get<bool>();
    EXPECT_GE(won, kLevels / 3) << "a good share of the levels is won (" << routes.size() << " winning routes planned)";

    const auto lines = Journal("journal.jsonl");
    const auto occasions = Events(lines, "interstitial_occasion");
    // Every exit but the skip video is an occasion.
    ASSERT_EQ(occasions.size(), static_cast<std::size_t>(kLevels - player.skips));
    std::vector<std::string> decisions;
    for (const auto& o : occasions) decisions.push_back(o["decision"].get<std::string>() + "/" + o["reason"].get<std::string>());
    std::string story;
    for (const auto& d : decisions) story += d + " ";
    SCOPED_TRACE(story);
    ASSERT_GE(decisions.size(), 6u);

    // Five interstitials, the fifth paying a quarter of the best: the period starts there.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(decisions[static_cast<std::size_t>(i)], "shown/allowed") << "occasion " << i + 1;
    const auto started = Events(lines, "on_fire_started");
    ASSERT_EQ(started.size(), 1u);
    // Then, with skip 1, the alert at every other occasion and no interstitial in between.
    int alerts = 0, paused = 0;
    for (std::size_t i = 5; i < decisions.size(); ++i) {
        EXPECT_EQ(decisions[i], (i - 5) % 2 == 0 ? "alert/alert_rule" : "skipped/paused") << "occasion " << i + 1;
        alerts += decisions[i] == "alert/alert_rule";
        paused += decisions[i] == "skipped/paused";
    }
    EXPECT_GE(alerts, 5);
    EXPECT_EQ(decisions[5], "alert/alert_rule") << "the first occasion after the start shows the alert";
    ASSERT_FALSE(player.promoted.empty());
    for (const auto& p : player.promoted) EXPECT_EQ(p, kPromoted);
    EXPECT_EQ(static_cast<int>(player.promoted.size()), alerts);

    const auto [status, out] = Hublo("status");
    EXPECT_EQ(status, 0);
    EXPECT_NE(out.find(kPromoted), std::string::npos) << out;
    Platform::AndroidBridge::Desktop::HubStore store(dir / "hub.sqlite3", Platform::AndroidBridge::Desktop::HubStore::Access::Read,
                                                     Platform::AndroidBridge::Desktop::HubStore::TOOL_BUSY_TIMEOUT);
    const auto fire = store.LastFire();
    ASSERT_TRUE(fire);
    EXPECT_EQ(fire->bundle, kPromoted);
    EXPECT_EQ(fire->setBy, kUs);
    if (const char* keep = std::getenv("COVERUN_PACING_RUN_KEEP")) std::ofstream(fs::path(keep) / "pacing-hublo-status.txt") << out;

    // The pacing keys are in the preferences file and carry over a restart: the next run's
    // first occasion is no interstitial.
    const json values = StoredPrefs();
    ASSERT_TRUE(values.contains(Brio::InterstitialPacing::NEXT_INTERSTITIAL_KEY)) << values.dump();
    const std::string pauseEnd = values[Brio::InterstitialPacing::NEXT_INTERSTITIAL_KEY]["value"].get<std::string>();
    EXPECT_EQ(pauseEnd, std::to_string(started[0]["interstitials_off_until"].get<std::int64_t>()));
    EXPECT_EQ(values[Brio::InterstitialPacing::INTERSTITIALS_COUNT_KEY]["value"], 5);
    const int alertCount = values[Brio::InterstitialPacing::ALERT_SHOW_COUNT_KEY]["value"].get<int>();
    EXPECT_EQ(alertCount, alerts + paused);

    Platform::TemplateCore::SaveController::ResetForTests(dir);
    Platform::Prefs::Prefs::ResetForTests();
    ResetServices();
    PacingPlayer again(2, routes);
    HeadlessDriver::SetAutopilot({[&again](GameApp& app) { again.BeforeFrame(app); }});
    ASSERT_EQ(HeadlessDriver::Run(Headless("journal2.jsonl", 600)), 0);
    const auto second = Events(Journal("journal2.jsonl"), "interstitial_occasion");
    ASSERT_FALSE(second.empty());
    EXPECT_NE(second[0]["decision"], "shown") << "the pause carried over the restart";
    EXPECT_EQ(Events(Journal("journal2.jsonl"), "on_fire_started").size(), 0u);
    const json after = StoredPrefs();
    EXPECT_EQ(after[Brio::InterstitialPacing::NEXT_INTERSTITIAL_KEY]["value"], pauseEnd);
    EXPECT_GT(after[Brio::InterstitialPacing::ALERT_SHOW_COUNT_KEY]["value"].get<int>(), alertCount) << "the counters went on from the stored ones";
}

// A first launch with no remote configuration (none served, none activated before), while the
// hub has another game on fire: the typed defaults switch interstitials and the alert off, so
// a whole play shows neither; and a visit to the skins store raises no analytics event.
TEST_F(PacingRunTest, WithoutARemoteConfigurationAPlayShowsNoInterstitialNoAlertAndTheStoreRaisesNoEvent) {
    std::ofstream(dir / "settings.json") << json{{"remote_config_url", ""}, {"ads_sdk_settings", (dir / "ads.json").string()}}.dump();
    ASSERT_EQ(Hublo("signin --user player-9").first, 0);
    ASSERT_EQ(Hublo("fire set " + std::string(kPromoted) + " --until " + std::to_string(now + 86400)).first, 0);
    constexpr int kPlayed = 8;
    const auto& routes = WinningRoutes(kPlayed);
    PacingPlayer player(kPlayed, routes);
    HeadlessDriver::SetAutopilot({[&player](GameApp& app) { player.BeforeFrame(app); }});
    ASSERT_EQ(HeadlessDriver::Run(Headless("journal.jsonl", 1200)), 0);
    HeadlessDriver::SetAutopilot({});
    EXPECT_EQ(player.results, kPlayed);
    const auto lines = Journal("journal.jsonl");
    const auto occasions = Events(lines, "interstitial_occasion");
    ASSERT_EQ(occasions.size(), static_cast<std::size_t>(kPlayed - player.skips));
    for (const auto& o : occasions) EXPECT_EQ(o["decision"].get<std::string>() + "/" + o["reason"].get<std::string>(), "skipped/disabled");
    for (const auto& a : Events(lines, "ad")) EXPECT_FALSE(a["format"] == "interstitial" && a["stage"] == "shown") << a.dump();
    EXPECT_TRUE(Events(lines, "onfire_alert").empty());
    EXPECT_TRUE(player.promoted.empty());
    EXPECT_FALSE(StoredPrefs().contains(Brio::InterstitialPacing::ALERT_SHOW_COUNT_KEY)) << "the alert rule never ran";

    // The store, opened and closed from the menu of a fresh run.
    Platform::TemplateCore::SaveController::ResetForTests(dir);
    Platform::Prefs::Prefs::ResetForTests();
    ResetServices();
    std::ofstream(dir / "store.jsonl") << "{\"t\":3.5,\"click\":\"StoreButton\"}\n{\"t\":5.0,\"click\":\"StoreCloseButton\"}\n";
    Options o = Headless("journal2.jsonl", 7);
    o.script = (dir / "store.jsonl").string();
    ASSERT_EQ(HeadlessDriver::Run(o), 0);
    const auto second = Journal("journal2.jsonl");
    int storeShown = 0;
    for (const auto& p : Events(second, "page_shown")) storeShown += p["page"] == "UIStore";
    ASSERT_EQ(storeShown, 1) << "the store opened";
    for (const auto& a : Events(second, "analytics")) {
        const double t = a["t"].get<double>();
        EXPECT_FALSE(t >= 3.5 && t < 6.0) << "an analytics event while the store was open: " << a.dump();
    }
}

}  // namespace
}  // namespace App
