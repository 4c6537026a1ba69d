// The player's view the editor lays over a level is where the game draws it: each box is
// checked against the element the player sees in the real game at its main menu and in play.
#include "App/Editor/PlayerViewOverlay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "App/EditorTestFixture.h"
#include "App/GameApp.h"
#include "Platform/Prefs/StoreTestDir.h"
#include "Platform/TemplateCore/LoadingScreen.h"
#include "Platform/TemplateCore/UIController.h"
#include "Platform/UI/UIQuery.h"
#include "Game/Scripts/UI/UIMainMenu.h"

namespace App::Editor {
namespace {

using namespace Testing;
using Platform::UI::Rect;

// The element's screen rect (pixels, y down) as reference pixels of the player's screen (y up).
Rect Reference(const Rect& screen, Platform::Engine::Vector2 viewport) {
    const float k = 1080.0f / viewport.x;
    return Rect::MinMax(screen.XMin() * k, (viewport.y - screen.YMax()) * k, screen.XMax() * k, (viewport.y - screen.YMin()) * k);
}

void ExpectNear(const Rect& a, const Rect& b, const std::string& what) {
    // Reference pixels: two screen pixels at 540x960; the tap-to-play text pulses in size.
    const float tolerance = what == "TapToPlayText" ? a.width * 0.06f : 6.0f;
    EXPECT_NEAR(a.XMin(), b.XMin(), tolerance) << what;
    EXPECT_NEAR(a.XMax(), b.XMax(), tolerance) << what;
    EXPECT_NEAR(a.YMin(), b.YMin(), tolerance) << what;
    EXPECT_NEAR(a.YMax(), b.YMax(), tolerance) << what;
}

TEST(PlayerViewOverlay, EveryBoxIsWhereTheGameDrawsItsElement) {
    StoreTest::TempDir data;
    Options o;
    o.headless = true;
    o.seed = 5;
    o.dataDir = data.Path().string();
    GameApp app(o);
    ASSERT_TRUE(app.Start()) << app.FailureReason();
    auto frames = [&](const std::function<bool()>& done, double seconds) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done() && std::chrono::steady_clock::now() < until) {
            app.Frame(1.0f / 60.0f);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    };
    auto loading = [] { return Platform::TemplateCore::LoadingScreen::Instance(); };
    ASSERT_TRUE(frames([&] {
        auto* menu = Platform::TemplateCore::UIController::GetPage<Kestrel::UIMainMenu>();
        return menu && menu->IsPageDisplayed() && loading() && !loading()->IsShown() &&
               Platform::UI::UIQuery::FindVisible(app.World(), "AdBannerStrip").has_value();
    }, 20.0)) << "the main menu with its banner never showed";
    frames([] { return false; }, 1.0);  // the menu's buttons slide in

    const Platform::Engine::Vector2 viewport{static_cast<float>(o.width), static_cast<float>(o.height)};
    std::vector<std::string> checked;
    auto check = [&](const char* group) {
        for (const auto& e : PlayerViewOverlay::Elements()) {
            if (std::string(e.group) != group) continue;
            const auto found = Platform::UI::UIQuery::FindVisible(app.World(), e.objectName);
            ASSERT_TRUE(found) << e.objectName << " is not on the player's screen";
            ExpectNear(e.reference, Reference(found->visibleScreenRect, viewport), e.objectName);
            checked.push_back(e.objectName);
        }
    };
    check("hud");
    check("menu");
    check("banner");

    // In play: the game page's buttons.
    const auto tap = Platform::UI::UIQuery::ScreenCenter(app.World(), "TapToPlayText");
    ASSERT_TRUE(tap);
    Platform::Engine::Input::QueueDown(*tap);
    app.Frame(1.0f / 60.0f);
    Platform::Engine::Input::QueueUp(*tap);
    frames([&] { return Platform::UI::UIQuery::FindVisible(app.World(), "UndoButton").has_value(); }, 5.0);
    frames([] { return false; }, 1.0);
    check("game");
    EXPECT_EQ(checked.size(), PlayerViewOverlay::Elements().size());
    app.Shutdown();
}

}  // namespace
}  // namespace App::Editor
