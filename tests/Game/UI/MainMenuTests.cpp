// The main menu as a player meets it: the label pops and pulses, the buttons slide, a tap on
// the page starts the level once, the toggles flip and are remembered, and the store visit
// brings the menu back.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "Support/PagesWorld.h"
#include "Platform/Engine/Time.h"
#include "Platform/Prefs/Prefs.h"
#include "Platform/TemplateCore/AudioController.h"
#include "Platform/TemplateCore/UIStore.h"
#include "Platform/UI/Image.h"
#include "Game/Scripts/UI/Main Menu/UIMainMenuButton.h"
#include "Game/Scripts/UI/Main Menu/UISoundButton.h"
#include "Game/Scripts/UI/Main Menu/UIStoreButton.h"
#include "Game/Scripts/UI/Main Menu/UIVibrationButton.h"
#include "Game/Scripts/UI/UIGame.h"
#include "Game/Scripts/UI/UIMainMenu.h"
#include "Game/Scripts/UI/UIPersistent.h"

namespace CoveRunTesting::Pages {
namespace {

using Kestrel::UIMainMenu;
using Platform::TemplateCore::AudioController;

TEST(MainMenu, LabelPopsThenPulsesAtItsOwnPaceWhateverTheTimeScale) {
    PagesWorld w;
    ASSERT_TRUE(w.Shown<UIMainMenu>());
    // Shown during the first frame; the pop peaks 0.35 s later and settles at 0.55 s.
    w.Run(0.35f);
    EXPECT_NEAR(w.ScaleOf("TapToPlayText"), 1.2f, 0.02f) << "the label overshoots to 1.2";
    w.Run(0.2f);
    EXPECT_NEAR(w.ScaleOf("TapToPlayText"), 1.0f, 0.01f);
    EXPECT_TRUE(w.GetPage<UIMainMenu>()->IsPulsing());

    // The pulse runs on unscaled time: at half speed it still peaks 0.45 s of real time later.
    w.world.SetTimeScale(0.5f);
    float peak = 0.0f;
    for (int i = 0; i < 27; ++i) {  // 0.45 s of frames
        w.Step();
        peak = std::max(peak, w.ScaleOf("TapToPlayText"));
    }
    EXPECT_NEAR(peak, 1.05f, 0.003f);
    w.Run(0.45f);
    EXPECT_NEAR(w.ScaleOf("TapToPlayText"), 1.0f, 0.01f) << "one full swing per 0.9 s";
    w.world.SetTimeScale(1.0f);
}

TEST(MainMenu, HidingDropsTheLabelAtOnceSlidesTheButtonsAndClosesAfterHalfASecond) {
    PagesWorld w;
    w.Run(1.0f);
    EXPECT_NEAR(w.AnchoredX("StoreButton"), 0.0f, 0.01f) << "the buttons have slid in";
    ASSERT_TRUE(w.Click("TapToPlayButton"));
    const double hiddenAt = w.Now() - FRAME;  // the press went down one frame ago
    EXPECT_EQ(w.ScaleOf("TapToPlayText"), 0.0f) << "the label vanishes at once";
    EXPECT_TRUE(w.Shown<UIMainMenu>()) << "still closing";
    EXPECT_EQ(w.CountPage("page_hidden", "UIMainMenu"), 0);

    ASSERT_TRUE(w.RunUntil([&] { return !w.Shown<UIMainMenu>(); }, 1.0f));
    EXPECT_NEAR(w.Now() - hiddenAt, 0.55, 1e-3) << "the page reports closed 0.55 s after the hide, not a frame sooner";
    EXPECT_EQ(w.CountPage("page_hidden", "UIMainMenu"), 1);
    w.Run(0.3f);
    auto* store = w.FindComponent<Kestrel::UIMainMenuButton>("StoreButton");
    EXPECT_NEAR(w.AnchoredX("StoreButton"), store->rectXPosBehindOfTheScreen, 0.01f) << "the buttons are out of sight";
}

constexpr const char* kMenuButtons[] = {"StoreButton", "VibrationButton", "SoundButton"};

// Whether every menu button rests where the menu's state puts it: in place while the menu is
// displayed and not closing, out of sight otherwise.
::testing::AssertionResult ButtonsMatchTheMenu(PagesWorld& w) {
    const UIMainMenu* menu = w.GetPage<UIMainMenu>();
    const bool shown = menu->IsPageDisplayed() && !menu->IsClosing();
    for (const char* name : kMenuButtons) {
        auto* button = w.FindComponent<Kestrel::UIMainMenuButton>(name);
        const float want = shown ? 0.0f : button->rectXPosBehindOfTheScreen;
        if (button->IsSliding() || std::fabs(w.AnchoredX(name) - want) > 0.01f) {
            return ::testing::AssertionFailure() << name << " at x " << w.AnchoredX(name) << (button->IsSliding() ? " (sliding)" : "")
                                                 << " while the menu is " << (shown ? "shown" : "hidden");
        }
    }
    return ::testing::AssertionSuccess();
}

// The Part's slides take one at a time; a show asked for while the buttons still slide out
// waits for the end of that slide rather than being lost (it used to leave them out of sight).
TEST(MainMenu, ShowingAgainWhileButtonsStillSlideOutBringsThemBackOnceTheSlideEnds) {
    PagesWorld w;
    w.Run(1.0f);
    for (const char* name : kMenuButtons) {
        w.FindComponent<Kestrel::UIMainMenuButton>(name)->showHideDuration = 0.9f;  // longer than the page's close
    }
    Platform::TemplateCore::UIController::HidePage<UIMainMenu>();
    ASSERT_TRUE(w.RunUntil([&] { return !w.Shown<UIMainMenu>(); }, 1.0f));
    ASSERT_TRUE(w.FindComponent<Kestrel::UIMainMenuButton>("StoreButton")->IsSliding());
    Platform::TemplateCore::UIController::ShowPage<UIMainMenu>();
    w.Run(0.3f);
    auto* store = w.FindComponent<Kestrel::UIMainMenuButton>("StoreButton");
    EXPECT_GT(w.AnchoredX("StoreButton"), store->rectXPosBehindOfTheScreen * 0.5f) << "the slide out runs to its end first";
    w.Run(1.5f);
    EXPECT_TRUE(ButtonsMatchTheMenu(w)) << "then the buttons slide back in";
    EXPECT_NEAR(w.ScaleOf("TapToPlayText"), 1.0f, 0.06f) << "the label is back";
    EXPECT_TRUE(w.GetPage<Kestrel::CoveRun::UIPersistent>()->AreCoinsShown());
}

// A quick double tap on the store button: the second tap closes the store while the menu is
// still closing. Whenever it comes, the menu returns with its three buttons in place.
TEST(MainMenu, ClosingTheStoreAtAnyMomentBringsTheMenuBackWithItsButtons) {
    for (int step = 1; step <= 14; ++step) {
        const float offset = 0.05f * static_cast<float>(step);
        SCOPED_TRACE("store closed " + std::to_string(offset) + " s after it opened");
        PagesWorld w;
        w.Run(1.0f);
        ASSERT_TRUE(w.Click("StoreButton"));
        w.Run(offset);
        ASSERT_TRUE(w.Click("StoreCloseButton"));
        ASSERT_TRUE(w.RunUntil([&] { return w.Shown<UIMainMenu>() && !w.GetPage<UIMainMenu>()->IsClosing() &&
                                            !w.Shown<Platform::TemplateCore::UIStore>(); },
                               2.0f));
        w.Run(1.0f);
        EXPECT_TRUE(ButtonsMatchTheMenu(w));
        EXPECT_TRUE(w.Shown<Kestrel::CoveRun::UIPersistent>());
    }
}

// Drawing starts soon after tap to play: the touch handling hides the menu a second time while
// it closes. The buttons slide out once and never flash back in.
TEST(MainMenu, DrawingSoonAfterTapToPlayNeverBringsTheButtonsBack) {
    for (int step = 1; step <= 14; ++step) {
        const float offset = 0.05f * static_cast<float>(step);
        SCOPED_TRACE("drawing starts " + std::to_string(offset) + " s after tap to play");
        PagesWorld w;
        w.Run(1.0f);
        ASSERT_TRUE(w.Click("TapToPlayButton"));
        w.Run(offset);
        const Vector3 start = w.Level().CurrentLevel().StartPoint();
        // Once a button is more than half out of sight it must stay so (the slide's own
        // wind-up at its start moves it a little the other way first).
        std::map<std::string, bool> halfOut;
        const auto check = [&](int frame) {
            for (const char* name : kMenuButtons) {
                const float half = 0.5f * w.FindComponent<Kestrel::UIMainMenuButton>(name)->rectXPosBehindOfTheScreen;
                if (w.AnchoredX(name) > half) halfOut[name] = true;
                else if (halfOut[name]) ADD_FAILURE() << name << " flashed back to x " << w.AnchoredX(name) << " at frame " << frame;
            }
        };
        check(-1);
        w.Down(start);
        for (int frame = 0; frame < 90; ++frame) {
            if (frame < 20) w.Move(start + Vector3{0.1f * static_cast<float>(frame), 0, 0.2f * static_cast<float>(frame)});
            else w.Step();
            check(frame);
        }
        EXPECT_FALSE(w.Shown<UIMainMenu>());
        EXPECT_TRUE(ButtonsMatchTheMenu(w));
    }
}

TEST(MainMenu, APressStartsTheLevelOnceAndPressesWhileClosingDoNothing) {
    PagesWorld w;
    int taps = 0;
    w.GetPage<UIMainMenu>()->OnTapToPlay.Add([&] { ++taps; });
    ASSERT_TRUE(w.Click("TapToPlayButton"));
    EXPECT_EQ(taps, 1);
    EXPECT_TRUE(w.Shown<Kestrel::UIGame>());
    EXPECT_EQ(w.CountButton("TapToPlayButton"), 1) << "the press is journalled under the surface's name";

    // Two more presses while the menu is closing: its input is off.
    w.Tap({270, 480});
    w.Tap({270, 480});
    w.GetPage<UIMainMenu>()->TapToPlay();  // a direct call while closing is refused too
    EXPECT_EQ(taps, 1);
    ASSERT_TRUE(w.RunUntil([&] { return !w.Shown<UIMainMenu>(); }, 1.0f));
    w.GetPage<UIMainMenu>()->TapToPlay();
    EXPECT_EQ(taps, 1) << "a hidden menu raises nothing";
    EXPECT_EQ(w.CountPage("page_shown", "UIGame"), 1);
}

TEST(MainMenu, SoundToggleFlipsTheVolumeAfterTheClickSoundAndShowsTheState) {
    PagesWorld w;
    w.Run(1.0f);
    auto* icon = w.FindComponent<Platform::UI::Image>("SoundButtonIcon");
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->sprite, "SoundOn");
    EXPECT_EQ(AudioController::GetVolume(), 1.0f);

    ASSERT_TRUE(w.Click("SoundButton"));
    EXPECT_EQ(AudioController::GetVolume(), 0.0f);
    EXPECT_EQ(icon->sprite, "SoundOff");
    EXPECT_EQ(w.CountSounds("buttonSound"), 1) << "the click is heard at the volume before the tap";
    EXPECT_TRUE(w.Shown<UIMainMenu>()) << "a press on a button does not start the level";

    ASSERT_TRUE(w.Click("SoundButton"));
    EXPECT_EQ(AudioController::GetVolume(), 1.0f);
    EXPECT_EQ(icon->sprite, "SoundOn");
    EXPECT_EQ(w.CountSounds("buttonSound"), 1) << "muted when tapped: no click";

    Platform::Prefs::Prefs::SetFloat(AudioController::VOLUME_PREFS_KEY, 0.00004f);
    EXPECT_FALSE(w.FindComponent<Kestrel::UISoundButton>("SoundButton")->IsStateActive()) << "0.00004 reads as off";
}

TEST(MainMenu, TogglesAreRememberedAcrossRuns) {
    std::filesystem::path kept;
    TempDir dir;
    {
        PagesWorld w({.dataDir = dir.Path()});
        w.Run(1.0f);
        ASSERT_TRUE(w.Click("SoundButton"));
        ASSERT_TRUE(w.Click("VibrationButton"));
        EXPECT_FALSE(AudioController::IsVibrationActive());
        w.world.PostQuit();
        w.world.DeliverApplicationEvents();
        ASSERT_TRUE(Platform::Prefs::Prefs::Save());
    }
    PagesWorld again({.dataDir = dir.Path()});
    again.Run(0.2f);
    EXPECT_EQ(AudioController::GetVolume(), 0.0f);
    EXPECT_FALSE(AudioController::IsVibrationActive());
    EXPECT_EQ(again.FindComponent<Platform::UI::Image>("SoundButtonIcon")->sprite, "SoundOff") << "the stored state shows at start";
    EXPECT_EQ(again.FindComponent<Platform::UI::Image>("VibrationButtonIcon")->sprite, "VibrationOff");
}

TEST(MainMenu, StoreVisitHidesMenuAndHudAndClosingBringsThemBackOnce) {
    PagesWorld w;
    w.Run(1.0f);
    for (int visit = 1; visit <= 2; ++visit) {
        SCOPED_TRACE("visit " + std::to_string(visit));
        ASSERT_TRUE(w.Click("StoreButton"));
        EXPECT_TRUE(w.Shown<Platform::TemplateCore::UIStore>());
        EXPECT_FALSE(w.Shown<Kestrel::CoveRun::UIPersistent>());
        ASSERT_TRUE(w.RunUntil([&] { return !w.Shown<UIMainMenu>(); }, 1.0f));
        EXPECT_TRUE(w.FindComponent<Kestrel::UIStoreButton>("StoreButton")->IsWaitingForStore());

        ASSERT_TRUE(w.Click("StoreCloseButton"));
        ASSERT_TRUE(w.RunUntil([&] { return w.Shown<UIMainMenu>(); }, 1.0f));
        EXPECT_TRUE(w.Shown<Kestrel::CoveRun::UIPersistent>());
        EXPECT_FALSE(w.FindComponent<Kestrel::UIStoreButton>("StoreButton")->IsWaitingForStore()) << "the listener is removed";
        w.Run(1.0f);
        EXPECT_EQ(w.CountPage("page_shown", "UIMainMenu"), 1 + visit) << "one return per visit";
    }
}

TEST(MainMenu, StoreClosedBeforeTheMenuFinishedClosingStillBringsTheMenuBack) {
    PagesWorld w;
    w.Run(1.0f);
    ASSERT_TRUE(w.Click("StoreButton"));
    w.Run(0.1f);  // the store is coming up, the menu is still sliding out
    ASSERT_TRUE(w.Shown<UIMainMenu>());
    ASSERT_TRUE(w.Click("StoreCloseButton"));
    ASSERT_TRUE(w.RunUntil([&] { return !w.Shown<Platform::TemplateCore::UIStore>(); }, 1.0f));
    ASSERT_TRUE(w.RunUntil([&] { return w.CountPage("page_hidden", "UIMainMenu") == 1 && w.Shown<UIMainMenu>(); }, 1.5f))
        << "the menu closes and comes back";
    EXPECT_TRUE(w.Shown<Kestrel::CoveRun::UIPersistent>());
    EXPECT_TRUE(w.Click("TapToPlayButton"));
    EXPECT_TRUE(w.Shown<Kestrel::UIGame>()) << "and it works";
}

}  // namespace
}  // namespace CoveRunTesting::Pages
