// What the level complete and game over pages share: a reflex tap never starts a video, the
// pages close exactly at the end of their animation, and the ad break waits for them to go.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Support/PagesWorld.h"
#include "Platform/UI/UIQuery.h"
#include "Game/Scripts/UI/ResultPanelAnimation.h"
#include "Game/Scripts/UI/UIComplete.h"
#include "Game/Scripts/UI/UIGameOver.h"
#include "Game/Scripts/UI/UIMainMenu.h"

namespace CoveRunTesting::Pages {
namespace {

using Kestrel::UIComplete;
using Kestrel::UIGameOver;
using Platform::UI::Rect;

struct ResultPage {
    const char* name;
    const char* videoButton;  // the page's one button that plays a video
    std::function<void(PagesWorld&)> reach;
    std::function<bool(PagesWorld&)> shown;
};

// Both pages as the player meets them, with a video ready so that every video button is offered.
const ResultPage PAGES[] = {
    {"win", "GetX2Button", [](PagesWorld& w) { w.Win(1, 2); }, [](PagesWorld& w) { return w.Shown<UIComplete>(); }},
    {"loss", "SkipLevelButton", [](PagesWorld& w) { w.Lose(); }, [](PagesWorld& w) { return w.Shown<UIGameOver>(); }},
};

Rect VisibleRect(PagesWorld& w, const std::string& name) {
    const auto found = Platform::UI::UIQuery::FindVisible(w.world, name);
    return found ? found->visibleScreenRect : Rect{};
}

bool Inside(const Rect& r, Vector2 p) { return p.x >= r.x && p.x <= r.x + r.width && p.y >= r.y && p.y <= r.y + r.height; }

TEST(ResultPages, ATapAnywhereButOnTheVideoButtonNeverStartsAVideo) {
    // A grid over the whole screen (540x960), the centre among its points, tapped once the
    // page is fully in (backdrop taking taps) on a fresh page each time.
    std::vector<Vector2> points;
    for (int row = 0; row < 11; ++row) {
        for (int column = 0; column < 5; ++column) points.push_back({30.0f + 120.0f * column, 40.0f + 88.0f * row});
    }
    points.push_back({270.0f, 480.0f});
    for (const ResultPage& page : PAGES) {
        SCOPED_TRACE(page.name);
        Rect video{};
        for (const Vector2 p : points) {
            PagesWorld w({.levels = {FarAwayLevel(2), FarAwayLevel(2)}});
            auto ad = w.InstallVideo(true);
            page.reach(w);
            w.Run(3.0f);
            video = VisibleRect(w, page.videoButton);
            ASSERT_GT(video.width, 0.0f) << "the video button is offered";
            w.Tap(p);
            if (Inside(video, p)) continue;
            EXPECT_EQ(ad->requests, 0) << "a tap at (" << p.x << ", " << p.y << ") started a video";
        }
        // The screen's centre is well clear of the video button on both pages.
        EXPECT_GT(video.y - 480.0f, 40.0f) << "the video button keeps its distance from the centre";
    }
}

TEST(ResultPages, TheVideoButtonsShareOneRectAndTheCentreRetriesOrContinues) {
    Rect rects[2];
    for (int i = 0; i < 2; ++i) {
        PagesWorld w({.levels = {FarAwayLevel(2), FarAwayLevel(2)}});
        auto ad = w.InstallVideo(true);
        PAGES[i].reach(w);
        w.Run(3.0f);
        rects[i] = VisibleRect(w, PAGES[i].videoButton);
        const int loads = w.Count("level_loaded");
        w.Tap({270.0f, 480.0f});
        EXPECT_EQ(w.Count("level_loaded"), loads + 1) << PAGES[i].name << ": the centre leaves the page for a level";
        EXPECT_EQ(w.LevelIndex(), 1 - i) << (i == 0 ? "the next level" : "the same level again");
        EXPECT_EQ(ad->requests, 0);
    }
    // A tap that lands where one page's video button is lands on the other's.
    EXPECT_NEAR(rects[0].x, rects[1].x, 0.5f);
    EXPECT_NEAR(rects[0].y, rects[1].y, 0.5f);
    EXPECT_NEAR(rects[0].width, rects[1].width, 0.5f);
    EXPECT_NEAR(rects[0].height, rects[1].height, 0.5f);
}

TEST(ResultPages, APageHiddenFromAPressReportsClosedExactlyAtTheEndOfItsAnimation) {
    struct Case {
        const char* name;
        const char* button;
        std::function<void(PagesWorld&)> reach;
        std::function<bool(PagesWorld&)> shown;
        double seconds;
    };
    const Case cases[] = {
        {"win", "ReplayButton", PAGES[0].reach, PAGES[0].shown, Kestrel::ResultPanelAnimation::HIDE_SECONDS},
        {"loss", "NoThanksButton", PAGES[1].reach, PAGES[1].shown, Kestrel::ResultPanelAnimation::HIDE_SECONDS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PagesWorld w;
        c.reach(w);
        w.Run(1.0f);
        ASSERT_TRUE(w.Click(c.button));  // pressed in this frame's input
        const double pressedAt = w.Now();
        ASSERT_TRUE(w.RunUntil([&] { return !c.shown(w); }, 2.0f));
        EXPECT_NEAR(w.Now() - pressedAt, c.seconds, 1e-3) << "closed neither a frame early nor late";
    }
}

TEST(ResultPages, TheAdBreakWaitsUntilThePageHasGone) {
    for (const ResultPage& page : PAGES) {
        SCOPED_TRACE(page.name);
        PagesWorld w({.levels = {FarAwayLevel(2), FarAwayLevel(2)}});
        page.reach(w);
        w.Run(3.0f);
        ASSERT_TRUE(w.Click("BlackFade"));  // continue, or try again
        EXPECT_EQ(w.log.Count("--> ShowInterstitialAdsIfNeeded()"), 0) << "no occasion while the panel collapses";
        ASSERT_TRUE(w.RunUntil([&] { return !page.shown(w); }, 1.0f));
        EXPECT_EQ(w.log.Count("--> ShowInterstitialAdsIfNeeded()"), 1) << "the occasion comes once the page has closed";
    }
}

}  // namespace
}  // namespace CoveRunTesting::Pages
