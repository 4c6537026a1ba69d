// The on-fire alert against a real hub store, the remote game list, icons over loopback HTTP
// and taps through the pointer routing on the canvas the game builds.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

#include "Brio/Scripts/InterstitialPacing.h"
#include "Brio/Scripts/OnFireImageLoader.h"
#include "Brio/Scripts/OnFireOtherGame.h"
#include "Platform/Engine/Log.h"
#include "Platform/Engine/Transform.h"
#include "Platform/Render/TextureLibrary.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/RectTransform.h"
#include "Platform/UI/ScrollRect.h"
#include "Platform/UI/Text.h"
#include "Brio/Scripts/AdsBreak.h"
#include "Support/PagesWorld.h"
#include "Platform/Render/OffscreenRenderer.h"
#include "tests/Brio/OnFireTestWorld.h"
#include "Support/TestDevServer.h"

namespace Brio {
namespace {

using Platform::Engine::GameObject;
using Platform::Prefs::Prefs;
using OnFireTest::App;
using OnFireTest::NowSeconds;
using Json = nlohmann::ordered_json;

// This game stands in both the hub's list and the remote list, so by default the header can be
// filled.
constexpr const char* kFire = "com.ferrox.jellylink";

// A file that does not exist reads as an empty text, so callers can ask again and again while a
// started program has not written yet.
std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::size_t LineCount(const std::filesystem::path& p) {
    const std::string text = ReadAll(p);
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// The maker's games: the one on fire, four others (one the remote list does not know) and
// this game; icons from the devserver.
class OnFireAlertTest : public ::testing::Test {
protected:
    // The defaults make the additional type "tasks" come at every `additionalEvery`-th showing,
    // and `defaultType` at the others. The last entry is the address that the button for all games
    // opens.
    Json AdSetup(int additionalEvery, const std::string& defaultType = "games") const {
        return {{"On fire default alert", defaultType},
                {"On fire additional alert", "tasks"},
                {"On fire additional alert frequency", additionalEvery},
                {"Our games Google Play", "https://play.example/store/apps/developer?id=Ferrox"}};
    }
    Json Apps() const {
        // The icons come from the server this fixture started, so the base address is known only
        // at run time and the list cannot be a constant.
        const std::string icons = dev.Base() + "/icons/";
        return Json::array({App("com.ferrox.coverun", "Cove Run", icons + "com.ferrox.coverun.png", ""),
                            App(kFire, "Jelly Link", icons + "jellylink.png", "https://play.example/details?id=jellylink"),
                            App("com.ferrox.skyhopper", "Sky Hopper", icons + "skyhopper.png", "https://play.example/details?id=skyhopper"),
                            App("com.ferrox.troopblaster", "Troop Blaster", icons + "troop.png", "https://play.example/details?id=troop"),
                            App("com.ferrox.pebble", "Pebble Dash", icons + "pebble.png", "")});
    }
    // Builds a fresh world with a filled hub for one test or one round of a loop. The unknown
    // bundle has the lowest date of the dated games, 5, so it would lead the list if it were not
    // left out.
    std::unique_ptr<OnFireTest::World> Make(int additionalEvery = 2, const std::string& defaultType = "games", bool signedIn = true) {
        auto w = std::make_unique<OnFireTest::World>(Apps(), AdSetup(additionalEvery, defaultType));
        auto store = w->env.Store();
        if (signedIn) store.SignIn("u-42", "");
        store.ImportGames(Platform::AndroidBridge::Desktop::HubStore::ParseGameList(R"([
            {"bundle":"com.ferrox.coverun","lastPlayDate":50},{"bundle":"com.ferrox.jellylink"},
            {"bundle":"com.ferrox.troopblaster","lastPlayDate":30},{"bundle":"com.ferrox.skyhopper","lastPlayDate":10},
            {"bundle":"com.ferrox.unknown","lastPlayDate":5},{"bundle":"com.ferrox.pebble","lastPlayDate":20}])"));
        // The fire is set against the real clock, one hour ahead, so it does not run out during a
        // test.
        store.SetFire(kFire, NowSeconds() + 3600, "hublo");
        return w;
    }
    static std::vector<std::string> TileTitles(OnFireAlert& alert) {
        std::vector<std::string> out;
        Platform::Engine::Transform& list = alert.otherHubloGamesList->transform();
        // Children of the list without the tile component are passed over, and the order of the
        // result is the order of the children on screen.
        for (std::size_t i = 0; i < list.ChildCount(); ++i) {
            if (auto* g = list.GetChild(i)->gameObject().GetComponent<OnFireOtherGame>()) out.push_back(g->titleText->text);
        }
        return out;
    }

    // As a member, the server outlives the worlds, which are locals of the tests, so icon requests
    // have a server to answer them for as long as a world exists.
    DevserverTest::TestDevServer dev;
};

// For example, 3,725 seconds are 3,600 + 2 x 60 + 5, so 01h 02m 05s. Hours do not roll over into
// days: 360,001 seconds read as 100h. Zero and anything below it, even a hugely negative value,
// read as zero.
TEST(OnFireAlertCountdown, ReadsWholeHoursMinutesAndSeconds) {
    const std::pair<std::int64_t, const char*> cases[] = {
        {3725, "01h 02m 05s"}, {100 * 3600 + 1, "100h 00m 01s"}, {59, "00h 00m 59s"}, {1, "00h 00m 01s"},
        {0, "00h 00m 00s"},    {-30, "00h 00m 00s"},           {INT64_MIN / 2, "00h 00m 00s"}};
    for (const auto& [remaining, text] : cases) EXPECT_EQ(OnFireAlert::FormatRemaining(remaining), text) << remaining;
}

TEST_F(OnFireAlertTest, TheCountdownRunsToTheStoredPauseEndAndTreatsGarbageAsNoPause) {
    auto w = Make();
    const auto label = [&] { return w->alert->timerValueText->text; };
    // The end is stored as text, in whole Unix seconds.
    Prefs::SetString("NextInterstitialUnixTimestamp", std::to_string(static_cast<std::int64_t>(NowSeconds()) + 3725));
    w->alert->Show();
    w->Step();
    // A second may pass between storing the end and drawing the label, so one second less is
    // accepted too.
    EXPECT_TRUE(label() == "01h 02m 05s" || label() == "01h 02m 04s") << label();
    w->alert->Close();
    w->Step();
    EXPECT_TRUE(label() == "01h 02m 05s" || label() == "01h 02m 04s") << "it keeps counting while hidden: " << label();

    // In turn: an empty text, digits followed by letters, a number too large for 64 bits and a
    // time before 1970. None of them may throw or leave the former countdown standing.
    for (const char* stored : {"", "12abc", "99999999999999999999999", "-5"}) {
        Prefs::SetString("NextInterstitialUnixTimestamp", stored);
        w->alert->Show();
        w->Step();
        EXPECT_EQ(label(), "00h 00m 00s") << '"' << stored << '"';
    }
    // A key that is missing altogether reads the same as the unusable texts above.
    Prefs::DeleteKey("NextInterstitialUnixTimestamp");
    w->alert->Show();
    w->Step();
    EXPECT_EQ(label(), "00h 00m 00s");
}

// The additional type comes when the count is a multiple of the frequency: with 2, showings 2 and
// 4. A frequency of 0 gives it every time instead of dividing by zero, and -2 behaves like 2.
// "Games" with a capital letter matches neither section, so both stay hidden.
TEST_F(OnFireAlertTest, TheAdditionalTypeComesEveryNthShowingAndOnlyExactTypeTextsShowASection) {
    struct Case {
        int every;
        std::string defaultType;
        std::vector<int> counts;
        std::vector<std::string> types;
    };
    const Case cases[] = {{2, "games", {1, 2, 3, 4}, {"games", "tasks", "games", "tasks"}},
                          {1, "games", {1, 2}, {"tasks", "tasks"}},
                          {0, "games", {1, 5}, {"tasks", "tasks"}},
                          {3, "Games", {1}, {"Games"}},
                          {-2, "games", {1, 2, 4}, {"games", "tasks", "tasks"}}};
    for (const Case& c : cases) {
        // The frequency and the default type go into the remote defaults when the world is built,
        // so each case needs a world of its own.
        auto w = Make(c.every, c.defaultType);
        for (std::size_t i = 0; i < c.counts.size(); ++i) {
            SCOPED_TRACE("every " + std::to_string(c.every) + ", showing " + std::to_string(c.counts[i]));
            // The alert takes its type from this stored count, so the test can jump straight to
            // showing 5 without going through the four before it.
            Prefs::SetInt("OnFireAlertShowCount", c.counts[i]);
            w->alert->Show();
            w->Step();
            EXPECT_EQ(w->alert->Type(), c.types[i]);
            EXPECT_EQ(w->alert->gamesSection->ActiveSelf(), c.types[i] == "games");
            EXPECT_EQ(w->alert->tasksSection->ActiveSelf(), c.types[i] == "tasks");
            EXPECT_EQ(w->Visible("OnFireAllGamesButton"), c.types[i] == "games");
            EXPECT_EQ(w->Visible("OnFireTasksButton"), c.types[i] == "tasks");
        }
    }
}

// By date the known games come as Sky Hopper 10, Pebble Dash 20 and Troop Blaster 30. The unknown
// one with 5 would come first, but it is dropped and does not use up one of the three places.
TEST_F(OnFireAlertTest, ShowingPromotesTheGameOnFireAndListsTheOthersOnceWithTheScrollAtTheTop) {
    auto w = Make();
    EXPECT_FALSE(w->alert->IsShown());
    EXPECT_FALSE(w->Visible("OnFirePlayButton")) << "hidden until the pacing shows it";
    Prefs::SetInt("OnFireAlertShowCount", 1);
    w->alert->Show();
    w->Step();
    ASSERT_TRUE(w->alert->IsShown());
    EXPECT_EQ(w->alert->titleText->text, "Jelly Link");
    EXPECT_EQ(w->alert->descriptionText->text, "Jelly Link is a game of ours.");
    // Least recently played first; the game the remote list does not know is left out.
    EXPECT_EQ(TileTitles(*w->alert), (std::vector<std::string>{"Sky Hopper", "Pebble Dash", "Troop Blaster"}));

    OnFireImageLoader* header = w->alert->iconImageLoader.Get();
    // Waits for the header's icon and for those of the tiles. The tiles are looked up anew on each
    // pass, so no pointer to a tile is kept across frames.
    ASSERT_TRUE(w->PumpUntil([&] {
        if (header->IsLoading()) return false;
        for (auto* g : w->world.FindObjectsOfType<OnFireOtherGame>()) if (g->iconImageLoader->IsLoading()) return false;
        return true;
    }));
    w->Step();
    const std::string headerUrl = dev.Base() + "/icons/jellylink.png";
    // The sprite name is derived from the address, so equal names show that the header carries
    // this game's icon and not that of a tile.
    EXPECT_EQ(header->CurrentSprite(), OnFireImageLoader::SpriteNameFor(headerUrl));
    const auto* picture = Platform::Render::TextureLibrary::Find(OnFireImageLoader::SpriteNameFor(headerUrl));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->width, 192);
    // A rotation with w equal to 1 is no rotation at all, so this catches an icon that is still
    // turned after loading.
    EXPECT_EQ(header->transform().LocalRotation().w, 1.0f) << "upright once loaded";

    // The list is longer than its view: scrolled away, it is back at the top at the next showing.
    Platform::UI::ScrollRect* scroll = w->alert->scrollRect.Get();
    // Position 0 is the bottom of the list and 1 the top.
    scroll->SetVerticalNormalizedPosition(0.0f);
    // If the tiles fitted into the view, the position could not leave the top, and the check after
    // the second showing would prove nothing.
    ASSERT_LT(scroll->VerticalNormalizedPosition(), 0.5f) << "the three tiles must overflow the view for this check";
    w->alert->Close();
    w->alert->Show();
    w->Step();
    EXPECT_FLOAT_EQ(scroll->VerticalNormalizedPosition(), 1.0f);
    EXPECT_EQ(TileTitles(*w->alert).size(), 3u) << "a second showing replaces the tiles";
    w->Step();
    // This counts tiles in the whole world, not just under the list, so old tiles that were merely
    // detached would be noticed. It follows one more frame.
    EXPECT_EQ(w->world.FindObjectsOfType<OnFireOtherGame>().size(), 3u) << "the old tiles are gone";
}

// A game on fire that the remote list does not know (or none at all) still opens the panel,
// with the header of the last showing; its play control then opens nothing.
TEST_F(OnFireAlertTest, AGameOnFireMissingFromTheListStillOpensTheAlertWithThePreviousHeader) {
    // The first showing is needed to fill the header; the later checks compare against what it
    // left there.
    auto w = Make();
    w->alert->Show();
    w->Step();
    ASSERT_EQ(w->alert->titleText->text, "Jelly Link");
    const std::string description = w->alert->descriptionText->text;
    w->alert->Close();

    for (const bool noFireAtAll : {false, true}) {
        SCOPED_TRACE(noFireAtAll ? "no game on fire" : "an unknown game on fire");
        if (noFireAtAll) w->env.Store().ClearFire();
        else w->env.Store().SetFire("com.ferrox.unknown", NowSeconds() + 600, "hublo");
        // Counts are taken before each showing, because the events and opened addresses of the
        // earlier rounds are still in the lists.
        const std::size_t eventsBefore = w->AnalyticsNames().size();
        Platform::Engine::LogCapture log;
        w->alert->Show();
        w->Step();
        EXPECT_TRUE(w->alert->IsShown());
        EXPECT_FALSE(w->alert->GameOnFire());
        EXPECT_EQ(w->alert->titleText->text, "Jelly Link") << "the header keeps the last game";
        EXPECT_EQ(w->alert->descriptionText->text, description);
        ASSERT_EQ(w->AnalyticsNames().size(), eventsBefore + 1);
        // The showing is reported even though there is no game to promote.
        EXPECT_EQ(w->AnalyticsNames().back(), "alert_onfire_show");
        EXPECT_TRUE(log.Contains("--> OnFireAlert: the game on fire is not in the game list; the header keeps its last game"));
        const std::size_t openedBefore = w->opened.size();
        // The click itself must succeed: the button is there and can be hit, and it is the missing
        // game that leaves it without effect.
        ASSERT_TRUE(w->Click("OnFirePlayButton"));
        EXPECT_EQ(w->opened.size(), openedBefore) << "the play control opens nothing";
        w->alert->Close();
    }
}

// The countdown and the pacing read one clock: a test (or a device) that moves the pacing's
// clock moves the countdown with it.
TEST_F(OnFireAlertTest, TheCountdownReadsThePacingClock) {
    auto w = Make();
    constexpr std::int64_t kThen = 1'900'000'000;
    // The clock lambda holds a reference to this variable, so adding to it moves the time for the
    // pacing and the alert alike.
    std::int64_t now = kThen;
    InterstitialPacing::SetClock([&] { return std::chrono::system_clock::time_point(std::chrono::seconds(now)); });
    Prefs::SetString(InterstitialPacing::NEXT_INTERSTITIAL_KEY, std::to_string(kThen + 3725));
    w->alert->Show();
    w->Step();
    EXPECT_EQ(w->alert->timerValueText->text, "01h 02m 05s");
    // Moves on by 3,666 seconds and leaves 59 of the 3,725. The next 59 bring the time exactly to
    // the stored end, where the pause counts as over.
    now += 3725 - 59;
    w->Step();
    EXPECT_EQ(w->alert->timerValueText->text, "00h 00m 59s");
    now += 59;
    w->Step();
    EXPECT_EQ(w->alert->timerValueText->text, "00h 00m 00s") << "the pause ends exactly when the pacing allows again";
    EXPECT_EQ(InterstitialPacing::PauseRemaining(), 0);
    // The clock is shared and its lambda refers to the local `now`, so it has to be taken out
    // before this test returns.
    InterstitialPacing::SetClock(nullptr);
}

TEST_F(OnFireAlertTest, EventsAreReportedOnlyForASignedInPlayer) {
    for (const bool signedIn : {false, true}) {
        SCOPED_TRACE(signedIn ? "signed in" : "signed out");
        // Both rounds have the same games and the same fire; the sign-in is the one difference.
        auto w = Make(2, "games", signedIn);
        // Set before Show, because the event takes the count along at the moment of the showing.
        Prefs::SetInt("InterstitialsCount", 4);
        Prefs::SetInt("OnFireAlertShowCount", 1);
        w->alert->Show();
        w->Step();
        ASSERT_TRUE(w->Click("OnFirePlayButton"));
        ASSERT_TRUE(w->Click("OnFireAllGamesButton"));
        if (!signedIn) {
            EXPECT_TRUE(w->AnalyticsNames().empty());
        } else {
            // The order follows the player's steps: the showing, the play button, then the button
            // for all games.
            EXPECT_EQ(w->AnalyticsNames(), (std::vector<std::string>{"alert_onfire_show", "alert_onfire_button_click", "alert_allgames_button_click"}));
            const Json show = w->Analytics().front()["params"];
            EXPECT_EQ(show["interstitials_count"], 4);
            EXPECT_EQ(show["user_id"], "u-42");
        }
        // The buttons work either way.
        EXPECT_EQ(w->opened, (std::vector<std::string>{"https://play.example/details?id=jellylink",
                                                       "https://play.example/store/apps/developer?id=Ferrox"}));
    }
}

// The steps share one world and one output file, so the line counts and the number of opened
// addresses build on the steps before.
TEST_F(OnFireAlertTest, TheButtonsLaunchTheInstalledGameOrOpenItsStoreAndTheHubOpensWithItsAction) {
    auto w = Make(2);
    const std::filesystem::path launched = w->env.Dir() / "launched.txt";
    // Registered programs write their arguments one per line, as the hub would start them.
    const std::vector<std::string> recorder = {"/bin/sh", "-c", "printf '%s\\n' \"$0\" \"$@\" >> \"$1\"", "", launched.string()};
    auto registered = [&](const std::string& name) {
        // The shell takes index 3 as $0, which carries the name of the program, and the output
        // path after it as $1. Since "$@" includes that path, a launch without extra writes two
        // lines, the name and the path, and one with an extra writes four.
        std::vector<std::string> argv = recorder;
        argv[3] = name;
        return argv;
    };
    // The world keeps running while the started process gets to its writing, so a slow start
    // delays the test instead of failing it.
    const auto awaitLines = [&](std::size_t lines) {
        return w->PumpUntil([&] { return LineCount(launched) >= lines; });
    };

    Prefs::SetInt("OnFireAlertShowCount", 1);
    w->alert->Show();
    w->Step();
    ASSERT_TRUE(w->Click("OnFirePlayButton"));
    EXPECT_EQ(w->opened, std::vector<std::string>{"https://play.example/details?id=jellylink"}) << "not installed: its store page";

    // The alert is already open when the game gets installed, and the next click still finds it,
    // so the choice between launch and store is made at the click.
    w->env.Store().RegisterApp(kFire, registered("jelly"));
    ASSERT_TRUE(w->Click("OnFirePlayButton"));
    ASSERT_TRUE(awaitLines(2));
    EXPECT_EQ(ReadAll(launched), "jelly\n" + launched.string() + "\n") << "installed: launched without extra";
    EXPECT_EQ(w->opened.size(), 1u) << "and no store page";
    EXPECT_TRUE(w->alert->IsShown()) << "opening another app does not close the alert";

    // A tile's button: the same choice for its own game.
    const std::size_t openedBefore = w->opened.size();
    ASSERT_TRUE(w->Click("OnFireOtherGameButton"));
    // Which of the three tiles the click hits is left open, so the bundle is taken from the event
    // just reported. If the event has no bundle, the empty text fails the lookup below with a
    // clear message.
    const std::string bundle = w->Analytics().back()["params"].value("bundle", "");
    const std::map<std::string, std::string> stores = {{"com.ferrox.skyhopper", "https://play.example/details?id=skyhopper"},
                                                       {"com.ferrox.troopblaster", "https://play.example/details?id=troop"},
                                                       {"com.ferrox.pebble", ""}};
    ASSERT_TRUE(stores.count(bundle)) << bundle;
    // Pebble Dash is neither installed nor has a store address, so its tile must leave the list of
    // opened pages as it was.
    if (stores.at(bundle).empty()) {
        EXPECT_EQ(w->opened.size(), openedBefore);
    } else {
        ASSERT_EQ(w->opened.size(), openedBefore + 1);
        EXPECT_EQ(w->opened.back(), stores.at(bundle));
    }

    // The tasks type's control opens the hub app with its action, when the hub is installed.
    Prefs::SetInt("OnFireAlertShowCount", 2);
    w->alert->Show();
    w->Step();
    ASSERT_TRUE(w->Click("OnFireTasksButton"));
    w->Run(0.3f);
    // The two lines are those of the earlier game launch; 0.3 seconds of running added nothing to
    // them.
    EXPECT_EQ(LineCount(launched), 2u) << "no hub app: nothing happens";
    // Starts the recording afresh, so the four lines awaited below come from the hub program
    // alone.
    std::filesystem::remove(launched);
    w->env.Store().RegisterApp(HubloDataManager::HUB_APP_PACKAGE, registered("hub"));
    w->Run(0.6f);
    ASSERT_TRUE(w->Click("OnFireTasksButton"));
    ASSERT_TRUE(awaitLines(4));
    // After the name and the path come the two arguments of the extra, the switch and the action
    // in the form key=value.
    EXPECT_EQ(ReadAll(launched), "hub\n" + launched.string() + "\n--extra\naction=TapJoy\n");

    ASSERT_TRUE(w->Click("OnFireCloseButton"));
    EXPECT_FALSE(w->alert->IsShown());
    EXPECT_FALSE(w->Visible("OnFirePlayButton"));
}

TEST_F(OnFireAlertTest, AGameOnFireWithoutInstallOrStoreAddressOpensNothing) {
    auto w = Make();
    // Pebble Dash is in the remote list, so the header and the alert work as usual, but it has an
    // empty store address and no registered program.
    w->env.Store().SetFire("com.ferrox.pebble", NowSeconds() + 600, "hublo");
    w->alert->Show();
    w->Step();
    ASSERT_TRUE(w->alert->IsShown());
    // Capturing starts after the showing, so the line looked for below can come only from the
    // click.
    Platform::Engine::LogCapture log;
    ASSERT_TRUE(w->Click("OnFirePlayButton"));
    EXPECT_TRUE(w->opened.empty());
    bool said = false;
    for (const auto& e : log.Entries()) said = said || e.text == "--> com.ferrox.pebble is not installed and has no store address";
    EXPECT_TRUE(said);
}

// The alert of both types and the ad break over the game as a player sees them. The pictures go
// to a temporary directory, or to COVERUN_ONFIRE_SCREENSHOTS when set (docs/screenshots).
TEST_F(OnFireAlertTest, BothAlertTypesAndTheAdBreakAreDrawnOverTheGame) {
    // This test uses the world with the game's pages instead of Make(), so it sets up the remote
    // list, the manager and the hub store by itself.
    CoveRunTesting::Pages::PagesWorld w;
    Platform::Packages::RemoteConfig::Instance().ResetForTests();
    Platform::Packages::RemoteConfig::Instance().SetStateFile(w.DataDir() / "remote_config_state.json");
    Platform::Packages::RemoteConfig::Instance().SetDefaults({{"apps", Apps().dump()}, {"ad_setup", AdSetup(2).dump()}});
    GameObject::Create("ConfigurationManager")->AddComponent<ConfigurationManager>();
    {
        // The block closes the store before the alert is built and begins to read it.
        Platform::AndroidBridge::Desktop::HubStore store(w.DataDir() / "hub.sqlite3", Platform::AndroidBridge::Desktop::HubStore::Access::Create,
                                                         Platform::AndroidBridge::Desktop::HubStore::TOOL_BUSY_TIMEOUT);
        store.ImportGames(Platform::AndroidBridge::Desktop::HubStore::ParseGameList(
            R"([{"bundle":"com.ferrox.jellylink"},{"bundle":"com.ferrox.troopblaster","lastPlayDate":30},{"bundle":"com.ferrox.skyhopper","lastPlayDate":10},{"bundle":"com.ferrox.pebble","lastPlayDate":20}])"));
        store.SetFire(kFire, NowSeconds() + 3600, "hublo");
    }
    OnFireAlert* alert = App::OnFireCanvasBuilder::Build()->GetComponent<OnFireAlert>();
    // When the variable is not set, getenv returns null and the pictures land in the test's own
    // data directory.
    const char* env = std::getenv("COVERUN_ONFIRE_SCREENSHOTS");
    const std::filesystem::path out = env ? std::filesystem::path(env) : w.DataDir() / "shots";
    std::filesystem::create_directories(out);
    Platform::Render::OffscreenRenderer shot(540, 960);
    ASSERT_TRUE(shot.Ok()) << shot.Error();

    // Gives the countdown a value of about 02h 14m 37s in both pictures; the seconds may differ,
    // since the real clock runs on.
    Prefs::SetString("NextInterstitialUnixTimestamp", std::to_string(static_cast<std::int64_t>(NowSeconds()) + 2 * 3600 + 14 * 60 + 37));
    // With a frequency of 2, count 1 gives the picture with the games and count 2 the one with the
    // tasks.
    for (const auto& [count, file] : {std::pair{1, "onfire-alert-games.png"}, std::pair{2, "onfire-alert-tasks.png"}}) {
        Prefs::SetInt("OnFireAlertShowCount", count);
        alert->Show();
        ASSERT_TRUE(alert->IsShown());
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // Steps the world with short real pauses, since the icons arrive over HTTP in real time.
        // After ten seconds the loop ends without failing the test, and the picture is taken with
        // whatever has been loaded.
        while (std::chrono::steady_clock::now() < deadline) {
            bool loading = alert->iconImageLoader->IsLoading();
            for (auto* g : w.world.FindObjectsOfType<OnFireOtherGame>()) loading = loading || g->iconImageLoader->IsLoading();
            if (!loading) break;
            w.Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        w.Run(0.3f);
        shot.Render(w.world);
        EXPECT_TRUE(shot.SavePng(out / file));
        // The alert is closed after each picture, so the second type starts from a hidden alert
        // and the ad break is drawn without the alert.
        alert->Close();
    }
    ::AdsBreak::Show();
    // Lets the ad break run for 1.5 seconds before it is drawn.
    w.Run(1.5f);
    shot.Render(w.world);
    EXPECT_TRUE(shot.SavePng(out / "ads-break.png"));
    ::AdsBreak::Hide();
}

}  // namespace
}  // namespace Brio
