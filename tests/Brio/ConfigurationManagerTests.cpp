// The typed settings read from the remote configuration's documents, at every read.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

#include "Brio/Scripts/ConfigurationManager.h"
#include "Brio/Scripts/HubloGamesConfigurationsArrayWrapper.h"
#include "Platform/Application/Paths.h"
#include "Platform/Engine/Log.h"
#include "Platform/Engine/World.h"
#include "Platform/Packages/RemoteConfig.h"
#include "Platform/Prefs/StoreTestDir.h"

namespace Brio {
namespace {

using Platform::Engine::GameObject;
using Platform::Packages::RemoteConfig;

// Feeds JSON documents to the process-wide RemoteConfig and checks what the manager's typed
// getters make of them. Each getter goes back to the current document, so a test can serve a new
// one and read again through the same manager. The cases separate three states that are easily
// confused: a document that is absent or broken gives the typed defaults, a valid one gives zero
// or nothing for members it lacks, and an empty list is still a list. RemoteConfig outlives the
// fixture, so it is reset both before and after each test.
class ConfigurationManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        RemoteConfig::Instance().ResetForTests();
        // The state file is placed in the temporary directory right after the reset, so a test
        // neither reads nor changes state kept elsewhere.
        RemoteConfig::Instance().SetStateFile(dir.Path() / "remote_config_state.json");
        RemoteConfig::Instance().SetDefaults({});
        config = GameObject::Create("ConfigurationManager")->AddComponent<ConfigurationManager>();
    }
    void TearDown() override { RemoteConfig::Instance().ResetForTests(); }

    // Values given as defaults can be read at once, without a fetch or an activation.
    void Serve(RemoteConfig::Values values) { RemoteConfig::Instance().SetDefaults(std::move(values)); }

    // Declared before the world, so the directory is removed only after the world is gone.
    StoreTest::TempDir dir;
    Platform::Engine::World world;
    // Owned by its game object in the world, not by the fixture.
    ConfigurationManager* config = nullptr;
};

TEST_F(ConfigurationManagerTest, WithoutAnAdSetupEverySettingHasItsDefault) {
    // An empty text and a missing key must read alike. The casts give both list elements one type,
    // without which the loop would not compile.
    for (const char* value : {static_cast<const char*>(""), static_cast<const char*>(nullptr)}) {
        Serve(value ? RemoteConfig::Values{{"ad_setup", value}} : RemoteConfig::Values{});
        EXPECT_FALSE(config->AdsIsInterstitialLevelStartEnabled());
        EXPECT_EQ(config->AdsInterstitialDelayDuration(), 0.0f);
        EXPECT_EQ(config->AdsInterstitialRevenueDropMultiplier(), 0.0);
        EXPECT_EQ(config->AdsInterstitialsMinNumberBeforeDropMultiplier(), 0);
        EXPECT_EQ(config->AdsInterstitialDisablePeriod(), 0);
        EXPECT_EQ(config->GameOnFirePeriod(), 0);
        EXPECT_EQ(config->GamePlayDuration(), 0);
        EXPECT_FALSE(config->IsRewardedEnabled());
        EXPECT_FALSE(config->OnFireAlertEnabled());
        EXPECT_EQ(config->OnFireAlertSkipCount(), 0);
        EXPECT_EQ(config->OnFireDefaultAlertType(), "games");
        EXPECT_EQ(config->OnFireAdditionalAlertType(), "tasks");
        EXPECT_EQ(config->OnFireAdditionalAlertSkipCount(), 0);
        // Texts without a default, and whole documents, come back as empty optionals, not as empty
        // values.
        EXPECT_FALSE(config->AllGamesAppStoreURLString());
        EXPECT_FALSE(config->AllGamesGooglePlayURLString());
        EXPECT_FALSE(config->BlockingConfiguration());
        EXPECT_FALSE(config->HubloGamesConfigurations());
    }
}

TEST_F(ConfigurationManagerTest, APresentDocumentGivesZeroValuesForWhatItLacks) {
    Serve({{"ad_setup", R"({"Inter interval":30,"Is inter before level enabled":true})"}});
    EXPECT_EQ(config->AdsInterstitialDelayDuration(), 30.0f);
    EXPECT_TRUE(config->AdsIsInterstitialLevelStartEnabled());
    // The default "games" stands in for a missing document, not for a missing member. Callers must
    // expect an empty optional once any valid ad_setup is served.
    EXPECT_FALSE(config->OnFireDefaultAlertType()) << "none, not \"games\"";
    EXPECT_FALSE(config->OnFireAdditionalAlertType());
    EXPECT_EQ(config->GameOnFirePeriod(), 0);
    EXPECT_FALSE(config->OnFireAlertEnabled());
}

TEST_F(ConfigurationManagerTest, EveryLabelReadsAsItsFieldAndFieldNamesReadTheSame) {
    const std::string labelled = R"({"Is inter before level enabled":true,"Inter interval":12.5,"Inter CPM drop multiplier":0.35,
        "Min inter number before CPM":4,"Inter shutdown period":600,"Game on fire period":1800,"Game shutdown period":3600,
        "isRewardedEnabled":true,"On fire alert enabled":true,"On fire alert spot skip counter":2,"On fire default alert":"tasks",
        "On fire additional alert":"games","On fire additional alert frequency":3,"Our games App Store":"https://apps.example/dev",
        "Our games Google Play":"https://play.example/dev"})";
    const std::string named = ConfigurationManager::RewriteAdsLabels(labelled);
    EXPECT_EQ(named.find("On fire"), std::string::npos);
    // The second round feeds in text that has already been rewritten. The getters rewrite it
    // again, so rewriting must leave field names unharmed.
    for (const std::string& doc : {labelled, named}) {
        Serve({{"ad_setup", doc}});
        EXPECT_TRUE(config->AdsIsInterstitialLevelStartEnabled());
        EXPECT_EQ(config->AdsInterstitialDelayDuration(), 12.5f);
        EXPECT_EQ(config->AdsInterstitialRevenueDropMultiplier(), 0.35);
        EXPECT_EQ(config->AdsInterstitialsMinNumberBeforeDropMultiplier(), 4);
        EXPECT_EQ(config->AdsInterstitialDisablePeriod(), 600);
        EXPECT_EQ(config->GameOnFirePeriod(), 1800);
        EXPECT_EQ(config->GamePlayDuration(), 3600);
        EXPECT_TRUE(config->IsRewardedEnabled());
        EXPECT_TRUE(config->OnFireAlertEnabled());
        EXPECT_EQ(config->OnFireAlertSkipCount(), 2);
        EXPECT_EQ(config->OnFireDefaultAlertType(), "tasks");
        EXPECT_EQ(config->OnFireAdditionalAlertType(), "games") << "the longer label is replaced first";
        // "On fire additional alert" is also the start of "On fire additional alert frequency".
        // Were the short label replaced first, the longer key would be left as a field name
        // followed by " frequency", and this count would read 0.
        EXPECT_EQ(config->OnFireAdditionalAlertSkipCount(), 3);
        EXPECT_EQ(config->AllGamesAppStoreURLString(), "https://apps.example/dev");
        EXPECT_EQ(config->AllGamesGooglePlayURLString(), "https://play.example/dev");
    }
}

TEST_F(ConfigurationManagerTest, RewardedIsReadOnlyUnderItsOwnName) {
    Serve({{"ad_setup", R"({"Is rewarded enabled":true,"Rewarded enabled":true})"}});
    // Neither spelling with spaces is a known label, so both members are ignored and the value
    // stays false.
    EXPECT_FALSE(config->IsRewardedEnabled());
    Serve({{"ad_setup", R"({"isRewardedEnabled":true})"}});
    EXPECT_TRUE(config->IsRewardedEnabled());
}

TEST_F(ConfigurationManagerTest, ValuesAreRewrittenLikeLabelsAndEachReadSeesTheCurrentDocument) {
    Serve({{"blocking_popup", R"({"Is enabled":true,"Title":"Update","Description":"Tap Title to read more"})"}});
    const auto blocking = config->BlockingConfiguration();
    ASSERT_TRUE(blocking);
    EXPECT_TRUE(blocking->isEnabled);
    EXPECT_EQ(blocking->title, "Update");
    // Labels are replaced in the whole text, not just in keys, so "Tap Title" inside a value turns
    // into "Tap title". Texts that contain a label are changed on their way to the player.
    EXPECT_EQ(blocking->description, "Tap title to read more");

    Serve({{"blocking_popup", R"({"Title":"Second"})"}});
    EXPECT_EQ(config->BlockingConfiguration()->title, "Second") << "nothing is cached";
    // The second document has no "Is enabled", so it reads false. The true from the first one does
    // not linger.
    EXPECT_FALSE(config->BlockingConfiguration()->isEnabled);
}

TEST_F(ConfigurationManagerTest, AppsListsReadInOrderWithTheirLabelsRewritten) {
    Serve({{"apps", R"([{"bundle":"com.g.a","icon_url":"http://i/a.png","google_play":"https://p/a"},{"bundle":"com.g.b","app_store":"https://s/b"}])"}});
    const auto games = config->HubloGamesConfigurations();
    ASSERT_TRUE(games);
    ASSERT_EQ(games->size(), 2u);
    const HubloGameConfiguration& a = (*games)[0];
    EXPECT_EQ(a.bundle, "com.g.a");
    // The keys icon_url, google_play and app_store are labels as well, and are rewritten to these
    // field names before parsing.
    EXPECT_EQ(a.iconURL, "http://i/a.png");
    EXPECT_EQ(a.GooglePlayURL, "https://p/a");
    EXPECT_EQ(a.lastPlayDate, 0);
    EXPECT_FALSE(a.title);
    EXPECT_FALSE(a.description);
    EXPECT_FALSE(a.scheme);
    EXPECT_FALSE(a.AppStoreURL);
    EXPECT_EQ((*games)[1].AppStoreURL, "https://s/b");

    Serve({{"apps", "[]"}});
    // An empty list is present and has no elements, unlike a missing or broken document, which
    // gives no list at all.
    ASSERT_TRUE(config->HubloGamesConfigurations());
    EXPECT_TRUE(config->HubloGamesConfigurations()->empty());
    // The array is put under a key because the parsed document has to be an object.
    EXPECT_EQ(HubloGamesConfigurationsArrayWrapper::Wrap("[1]"), "{\"configurations\":[1]}");
}

TEST_F(ConfigurationManagerTest, BrokenDocumentsReadAsAbsentOrZeroAndAreReportedOnce) {
    struct Case {
        const char* key;
        const char* text;
    };
    // Both kinds of damage are covered: text that is not valid JSON, and valid JSON of the wrong
    // shape, such as a list where an object is needed or an object where apps needs a list.
    const Case cases[] = {
        {"ad_setup", "{\"Inter interval\": 30"},  // cut off
        {"ad_setup", "[1, 2, 3]"},
        {"ad_setup", "\"games\""},
        {"blocking_popup", "not json at all"},
        {"apps", "{\"bundle\":\"com.g.a\"}"},
        {"apps", "[{\"bundle\":"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Serve({{c.key, c.text}});
        // A new capture for each case, so the count below belongs to one broken text.
        Platform::Engine::LogCapture log;
        for (int i = 0; i < 3; ++i) {
            // The getters cover all three documents, whichever is broken. Getting "games" here
            // shows that a broken ad_setup counts as absent, not as an object without members.
            EXPECT_EQ(config->OnFireDefaultAlertType(), "games");
            EXPECT_EQ(config->AdsInterstitialDelayDuration(), 0.0f);
            EXPECT_FALSE(config->BlockingConfiguration());
            EXPECT_FALSE(config->HubloGamesConfigurations());
        }
        EXPECT_EQ(log.Entries().size(), 1u) << "one line for the broken text, not one per read";
    }

    // Members of the wrong type read as missing; the rest of the document still counts.
    Serve({{"ad_setup", R"({"Inter interval":"thirty","Game on fire period":1800.5,"Min inter number before CPM":3,"On fire default alert":7})"}});
    Platform::Engine::LogCapture log;
    EXPECT_EQ(config->AdsInterstitialDelayDuration(), 0.0f);
    // 1800.5 is not cut down to 1800: a fraction in a whole-number field counts as the wrong type.
    EXPECT_EQ(config->GameOnFirePeriod(), 0);
    EXPECT_EQ(config->AdsInterstitialsMinNumberBeforeDropMultiplier(), 3);
    EXPECT_FALSE(config->OnFireDefaultAlertType());
    // Three members have the wrong type, yet the document is reported in a single line.
    EXPECT_EQ(log.Entries().size(), 1u);

    Serve({{"apps", R"([7,{"bundle":"com.g.b","title":false}])"}});
    const auto games = config->HubloGamesConfigurations();
    ASSERT_TRUE(games);
    ASSERT_EQ(games->size(), 1u) << "an element that is not an object is left out";
    EXPECT_EQ((*games)[0].bundle, "com.g.b");
    // The wrong type costs only this member. The element itself stays in the list.
    EXPECT_FALSE((*games)[0].title);
}

TEST_F(ConfigurationManagerTest, ASecondManagerDestroysItsOwnObject) {
    GameObject* second = GameObject::Create("ConfigurationManager");
    second->AddComponent<ConfigurationManager>();
    EXPECT_EQ(ConfigurationManager::instance(), config);
    // Checked without running a frame, so the second object is already given up when AddComponent
    // returns. The first manager stays the instance.
    EXPECT_FALSE(second->IsAlive());
    EXPECT_TRUE(config->gameObject().SurvivesSceneLoad());
}

// The document in data/ is what the devserver serves (and an example for operators): fetched
// and activated, it holds all three documents. It is never read as a fallback.
TEST_F(ConfigurationManagerTest, TheShippedDocumentOnceFetchedHoldsAllThreeDocuments) {
    RemoteConfig& service = RemoteConfig::Instance();
    // Starts the service over, so that what is read below can come only from the fetch.
    service.ResetForTests();
    service.SetStateFile(dir.Path() / "remote_config_state.json");
    // The shipped document sets this to true, as the check after activation shows. Reading false
    // here proves that the file is not consulted before that.
    EXPECT_FALSE(config->AdsIsInterstitialLevelStartEnabled()) << "nothing activated: the typed default";
    service.SetAddress((Platform::Application::Paths::AssetsDir() / "remote_config.json").string());
    std::optional<Platform::Packages::RemoteConfigFetchStatus> status;
    service.FetchAsync(0, [&](Platform::Packages::RemoteConfigFetchStatus s) { status = s; });
    // Up to 1000 polls with 5 ms pauses, so a fetch that never answers fails the test after
    // roughly five seconds instead of hanging it.
    for (int i = 0; i < 1000 && !status; ++i) {
        service.Poll();
        if (!status) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(status, Platform::Packages::RemoteConfigFetchStatus::Success);
    // A successful fetch alone does not change what is read. The new values count from the
    // activation on.
    ASSERT_TRUE(service.Activate());
    // Capturing starts here, so the empty log at the end speaks for reading the shipped documents,
    // not for the fetch.
    Platform::Engine::LogCapture log;
    EXPECT_TRUE(config->AdsIsInterstitialLevelStartEnabled());
    EXPECT_GT(config->AdsInterstitialDelayDuration(), 0.0f);
    EXPECT_EQ(config->OnFireDefaultAlertType(), "games");
    EXPECT_TRUE(config->AllGamesGooglePlayURLString());
    ASSERT_TRUE(config->BlockingConfiguration());
    EXPECT_FALSE(config->BlockingConfiguration()->isEnabled);
    const auto games = config->HubloGamesConfigurations();
    ASSERT_TRUE(games);
    ASSERT_GE(games->size(), 6u);
    for (const auto& g : *games) {
        // Every listed game needs all six texts. The message names the bundle at fault, or "?"
        // when the bundle itself is missing.
        EXPECT_TRUE(g.bundle && g.title && g.description && g.iconURL && g.GooglePlayURL && g.AppStoreURL) << g.bundle.value_or("?");
    }
    EXPECT_TRUE(log.Entries().empty());
}

}  // namespace
}  // namespace Brio
