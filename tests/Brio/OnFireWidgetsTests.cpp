// The alert's pieces: the debounced button, the icon loader against hostile and slow answers
// on a loopback server, and the tiles that open a game or its store page.
#include <gtest/gtest.h>

#include "Brio/Scripts/OnFireButton.h"
#include "Brio/Scripts/OnFireImageLoader.h"
#include "Brio/Scripts/OnFireOtherGame.h"
#include "Platform/Engine/Log.h"
#include "Platform/Engine/Time.h"
#include "Platform/Engine/Transform.h"
#include "Platform/Render/TextureLibrary.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/PointerEventData.h"
#include "Platform/UI/Text.h"
#include "tests/Brio/OnFireTestWorld.h"

namespace {

using Platform::Engine::GameObject;
using Json = nlohmann::ordered_json;

// The Image goes on first, so it is already on the object when the loader is attached. Tests
// create their World before calling this, because the new object has to take part in that world's
// frames.
OnFireImageLoader* MakeLoader(const std::string& name = "Icon") {
    GameObject* go = GameObject::Create(name);
    go->AddComponent<Platform::UI::Image>();
    return go->AddComponent<OnFireImageLoader>();
}

// Each case sends two taps. With a gap of 0.3 the second falls inside the blocked half second and
// is dropped, which leaves one click; with 0.6 it lands after the block and brings a second click
// at about 0.7.
TEST(OnFireButtonTest, FiresOnceATenthAfterATapAndIgnoresTapsForHalfASecond) {
    struct Case {
        float gap;
        int clicks;
    };
    for (const Case c : {Case{0.3f, 1}, Case{0.6f, 2}}) {
        SCOPED_TRACE(c.gap);
        Platform::Engine::World world;
        auto* button = GameObject::Create("B")->AddComponent<OnFireButton>();
        std::vector<double> firedAt;
        button->onClick().Add([&] { firedAt.push_back(Platform::Engine::Time::TimeSeconds()); });
        const Platform::UI::PointerEventData tap;
        world.Frame(1.0f / 60.0f);
        const double first = Platform::Engine::Time::TimeSeconds();
        button->OnPointerClick(tap);
        EXPECT_TRUE(button->IsBlocked());
        double t = 0;
        bool tappedAgain = false;
        // Running on to 1.5 seconds puts the click and the blocked time of a second tap at 0.6
        // well in the past, so the button must be free again at the end.
        while (t < 1.5) {
            world.Frame(1.0f / 60.0f);
            t = Platform::Engine::Time::TimeSeconds() - first;
            // Taps on the first frame at or past the gap. Without the flag every later frame would
            // tap too.
            if (!tappedAgain && t >= c.gap) {
                button->OnPointerClick(tap);
                tappedAgain = true;
            }
        }
        ASSERT_EQ(static_cast<int>(firedAt.size()), c.clicks);
        // Clicks come out on whole frames of about 0.017 seconds, so a tolerance of 0.02 leaves
        // room for one frame.
        EXPECT_NEAR(firedAt[0] - first, 0.1, 0.02);
        EXPECT_FALSE(button->IsBlocked());
    }
}

// A refused tap must not start the blocked time either, or it would swallow the next good one.
TEST(OnFireButtonTest, ANonInteractableOrSecondaryTapDoesNothingAndBlocksNothing) {
    Platform::Engine::World world;
    auto* button = GameObject::Create("B")->AddComponent<OnFireButton>();
    int clicks = 0;
    button->onClick().Add([&] { ++clicks; });
    button->interactable = false;
    button->OnPointerClick({});
    Platform::UI::PointerEventData right;
    right.button = Platform::UI::PointerEventData::InputButton::Right;
    // Switched back on before the right-button tap, so that the button kind is the only reason
    // left to refuse it.
    button->interactable = true;
    button->OnPointerClick(right);
    EXPECT_FALSE(button->IsBlocked());
    // Sixty frames make one second, well past the tenth of a second a click is delayed, so a click
    // still under way would be counted.
    for (int i = 0; i < 60; ++i) world.Frame(1.0f / 60.0f);
    EXPECT_EQ(clicks, 0);
}

TEST(OnFireImageLoaderTest, BadAddressesAndAnswersKeepThePlaceholderUprightWithOneErrorLine) {
    OnFireTest::IconServer server;
    Platform::Engine::World world;
    struct Case {
        std::string url;
        std::string errorPart;
    };
    // The text answer comes with status 200 and an image type, so only decoding can reject it. The
    // last address serves under a hundred bytes whose header claims 20000 pixels a side: the limit
    // of 1024 has to be applied to the claimed size, as there is no such picture to measure.
    const Case cases[] = {{"file:///etc/passwd", "malformed"},
                          {"javascript:alert(1)", ""},
                          {"", ""},
                          {"http://example.com/icon.png", "plain http is refused"},
                          {server.Url("/missing.png"), "404"},
                          {server.Url("/text.png"), "could not be decoded"},
                          {server.Url("/huge.png"), "larger than"},
                          {server.Url("/claims-huge.png"), "larger than 1024 pixels on a side"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        OnFireImageLoader* loader = MakeLoader();
        // A fresh capture for each address, so the single error counted below belongs to this load
        // alone.
        Platform::Engine::LogCapture log;
        loader->Load(c.url);
        EXPECT_EQ(loader->CurrentSprite(), OnFireImageLoader::PLACEHOLDER_SPRITE);
        // Even an address that is refused without a request goes through the waiting state for
        // this frame. A rotation with w = 1 is no rotation, so any other value shows the spin.
        world.Frame(1.0f / 60.0f);
        EXPECT_NE(loader->transform().LocalRotation().w, 1.0f) << "the placeholder spins while it waits";
        ASSERT_TRUE(OnFireTest::World::PumpWorld(world, [&] { return !loader->IsLoading(); }));
        // One more frame after loading ends, so that the rotation is checked once the loader has
        // had its turn to settle.
        world.Frame(1.0f / 60.0f);
        EXPECT_EQ(loader->CurrentSprite(), OnFireImageLoader::PLACEHOLDER_SPRITE);
        EXPECT_EQ(loader->transform().LocalRotation().w, 1.0f) << "upright";
        int errors = 0;
        for (const auto& e : log.Entries()) {
            if (e.level != Platform::Engine::LogLevel::Error) continue;
            ++errors;
            EXPECT_NE(e.text.find(c.errorPart), std::string::npos) << e.text;
        }
        EXPECT_EQ(errors, 1);
        // A failed load must leave no texture under the address's name, where a later lookup would
        // take it for a real icon.
        EXPECT_EQ(Platform::Render::TextureLibrary::Find(OnFireImageLoader::SpriteNameFor(c.url)), nullptr);
        GameObject::Destroy(&loader->gameObject());
    }
}

TEST(OnFireImageLoaderTest, ALaterLoadWinsAndALoaderDestroyedMidDownloadIsHarmless) {
    // Declared before the world and therefore destroyed after it, so the server is still answering
    // while the world and its loaders go away.
    OnFireTest::IconServer server;
    Platform::Engine::World world;
    OnFireImageLoader* loader = MakeLoader();
    loader->Load(server.Url("/slow.png"));
    loader->Load(server.Url("/large.png"));
    ASSERT_TRUE(OnFireTest::World::PumpWorld(world, [&] { return !loader->IsLoading(); }));
    EXPECT_EQ(loader->CurrentSprite(), OnFireImageLoader::SpriteNameFor(server.Url("/large.png")));
    const auto* picture = Platform::Render::TextureLibrary::Find(loader->CurrentSprite());
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->width, 256) << "halved to the size it is shown at";
    // The condition is never true, so this simply runs frames for 600 milliseconds. The slow
    // answer takes 400, so it arrives within that time and has its chance to replace the newer
    // picture.
    OnFireTest::World::PumpWorld(world, [] { return false; }, std::chrono::milliseconds(600));
    EXPECT_EQ(loader->CurrentSprite(), OnFireImageLoader::SpriteNameFor(server.Url("/large.png"))) << "the older answer was dropped";

    // Destroyed while the answer is on the wire, or being decoded.
    for (int waitFrames : {0, 3, 10}) {
        // With 0 frames the loader goes before the world has run at all; 3 and 10 frames, without
        // pauses, let the load get further first.
        OnFireImageLoader* gone = MakeLoader("Gone");
        gone->Load(server.Url("/large.png"));
        for (int i = 0; i < waitFrames; ++i) world.Frame(1.0f / 60.0f);
        GameObject::Destroy(&gone->gameObject());
    }
    // Keeps the world running for answers that arrive after their loader is gone. There is nothing
    // to compare: the test passes if handling them does not crash.
    OnFireTest::World::PumpWorld(world, [] { return false; }, std::chrono::milliseconds(300));
}

class OnFireTileTest : public ::testing::Test {
protected:
    // The icon address is only known once this server listens, so the list is built from it on
    // request. As a fixture member it also outlives the World made in the test body.
    OnFireTest::IconServer icons;
    Json Apps() const {
        return Json::array({OnFireTest::App("com.g.tile", "Tile Game", icons.Url("/icon.png"), "https://play.example/details?id=tile")});
    }
};

TEST_F(OnFireTileTest, ATileShowsItsGameAndOpensItOrItsStorePage) {
    OnFireTest::World w(Apps(), Json::object());
    w.env.Store().SignIn("u-9", "");
    GameObject* tileObject = Platform::Engine::ObjectTemplates::Instantiate(App::OnFireCanvasBuilder::TILE_TEMPLATE);
    auto* tile = tileObject->GetComponent<OnFireOtherGame>();
    ASSERT_NE(tile, nullptr);
    tile->OpenGame();
    EXPECT_TRUE(w.opened.empty()) << "no record yet: nothing";

    Brio::HubloGameConfiguration game;
    game.bundle = "com.g.tile";
    game.title = "Tile Game";
    game.description = "Tiles all the way.";
    game.iconURL = icons.Url("/icon.png");
    game.GooglePlayURL = "https://play.example/details?id=tile";
    // The texts are there as soon as the record is set, while the icon comes over the network;
    // that is why only the icon check below waits.
    tile->hubloGameConfiguration(game);
    EXPECT_EQ(tile->titleText->text, "Tile Game");
    EXPECT_EQ(tile->descriptionText->text, "Tiles all the way.");
    ASSERT_TRUE(w.PumpUntil([&] { return !tile->iconImageLoader->IsLoading(); }));
    EXPECT_EQ(tile->iconImageLoader->CurrentSprite(), OnFireImageLoader::SpriteNameFor(icons.Url("/icon.png")));

    tile->OpenGame();
    EXPECT_EQ(w.opened, std::vector<std::string>{"https://play.example/details?id=tile"});
    ASSERT_EQ(w.Analytics().size(), 1u);
    EXPECT_EQ(w.Analytics()[0]["name"], "alert_onfire_game_button_click");
    EXPECT_EQ(w.Analytics()[0]["params"]["bundle"], "com.g.tile");

    // Registering the bundle with the hub makes the game count as installed. The same call that
    // opened the store page now leaves the list of opened addresses at one.
    w.env.Store().RegisterApp("com.g.tile", {"/bin/true"});
    tile->OpenGame();
    EXPECT_EQ(w.opened.size(), 1u) << "installed: launched, no store page";

    // A record without a package: no event, and the store page it names.
    Brio::HubloGameConfiguration loose = game;
    // The game is still registered, but without its bundle the tile cannot find it there, so it
    // falls back to the store page.
    loose.bundle.reset();
    tile->hubloGameConfiguration(loose);
    // Counted afresh because the launch above may have added an event of its own; only the
    // difference matters.
    const std::size_t events = w.Analytics().size();
    tile->OpenGame();
    EXPECT_EQ(w.Analytics().size(), events);
    EXPECT_EQ(w.opened.size(), 2u);
    // ... and one with a store address that is no web address opens nothing.
    loose.GooglePlayURL = "intent://evil#Intent;end";
    tile->hubloGameConfiguration(loose);
    tile->OpenGame();
    EXPECT_EQ(w.opened.size(), 2u);
}

}  // namespace
