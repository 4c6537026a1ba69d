// A loss says why: the game over page names what happened, the swimmer or obstacle at fault is
// marked on the sea, and a sinking is felt (impact sound, splash, shake, buzz) before the failed
// sound. The timer bars warn before a swimmer's time runs out.
#include <gtest/gtest.h>

#include <string>

#include "Game/Scripts/CameraShake.h"
#include "Game/Scripts/CharacterBehaviour.h"
#include "Support/PagesWorld.h"
#include "Game/Scripts/LevelFailure.h"
#include "Platform/UI/Text.h"
#include "Game/Scripts/UI/UIGameOver.h"
#include "Game/Scripts/WaitingTimerBehaviour.h"

namespace CoveRunTesting::Pages {
namespace {

using Kestrel::CoveRun::CameraShake;
using Kestrel::CoveRun::FaultMarker;
using Kestrel::CoveRun::LevelFailure;
using Kestrel::CoveRun::LossReason;
using Kestrel::CoveRun::WaitingTimerBehaviour;

// A swimmer far ahead; the route runs straight into what the case puts in the way (or, with
// nothing in the way, stops short and the swimmer's time runs out).
Level Blocked(const std::string& by) {
    LevelSpec s;
    s.maxWaitingDuration = 2.0f;
    s.swimmers = {Swimmer({0.0f, 0.0f, 6.0f})};
    if (by == "rock") s.items = {Rock({0.0f, 0.0f, -2.0f})};
    if (by == "boat") s.obstacles = {LinearObstacle({-0.5f, 0.0f, -2.0f}, {0.5f, 0.0f, -2.0f}, 1.0f)};
    return MakeLevel(s);
}

std::string ReasonLine(PagesWorld& w) { return w.FindComponent<Platform::UI::Text>("GameOverReason")->text; }

TEST(LossReason, ThePageSaysWhatHappenedAndTheSeaMarksWhatWasAtFault) {
    struct Case {
        const char* by;
        LossReason reason;
        const char* line;
        const char* journal;
    };
    const Case cases[] = {
        {"rock", LossReason::HitRock, "The boat hit a rock", "hit_rock"},
        {"boat", LossReason::HitBoat, "The boat hit another boat", "hit_boat"},
        {"time", LossReason::TimeRanOut, "A swimmer's time ran out", "time_ran_out"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.by);
        PagesWorld w({.levels = {Blocked(c.by)}});
        ASSERT_TRUE(w.Click("TapToPlayButton"));
        w.Level().SubmitRoute(Line({0.0f, 0.0f, -6.0f}, {0.0f, 0.0f, c.by == std::string("time") ? -4.0f : 0.0f}, 0.5f));
        ASSERT_TRUE(w.RunUntil([&] { return w.Shown<Kestrel::UIGameOver>(); }, 5.0f));
        EXPECT_EQ(LevelFailure::Reason(), c.reason);
        EXPECT_EQ(ReasonLine(w), c.line);
        ASSERT_EQ(w.Count("loss_reason"), 1);
        EXPECT_EQ(w.Events("loss_reason")[0].value("reason", ""), c.journal);

        FaultMarker* marker = FaultMarker::Instance();
        ASSERT_NE(marker, nullptr);
        EXPECT_TRUE(marker->IsShown());
        ASSERT_NE(marker->Target(), nullptr);
        const bool isSwimmer = marker->Target()->GetComponent<Kestrel::CoveRun::CharacterBehaviour>() != nullptr;
        EXPECT_EQ(isSwimmer, c.reason == LossReason::TimeRanOut) << "the marker sits on what lost the level";

        // Trying again clears the reason and the marker.
        w.Run(0.5f);
        ASSERT_TRUE(w.Click("NoThanksButton"));
        w.Run(1.0f);
        EXPECT_FALSE(marker->IsShown());
        EXPECT_EQ(LevelFailure::Reason(), LossReason::None);
    }
}

TEST(LossReason, ASinkingIsHeardSeenAndFeltBeforeTheFailedSound) {
    PagesWorld w({.levels = {Blocked("rock")}});
    ASSERT_TRUE(w.Click("TapToPlayButton"));
    w.Level().SubmitRoute(Line({0.0f, 0.0f, -6.0f}, {0.0f, 0.0f, 0.0f}, 0.5f));
    ASSERT_TRUE(w.RunUntil([&] { return w.Count("boat_sunk") > 0; }, 3.0f));
    EXPECT_EQ(w.CountSounds("sink"), 1) << "the impact and splash";
    EXPECT_EQ(w.CountSounds("failed"), 0) << "the failed sound comes after";
    ASSERT_NE(CameraShake::Instance(), nullptr);
    EXPECT_TRUE(CameraShake::Instance()->IsShaking());
    EXPECT_TRUE(w.Find("SinkSplash")->ActiveInHierarchy()) << "the splash plays at the hull";
    const Vector3 rest = w.Camera()->transform().Position() - CameraShake::Instance()->Offset();
    w.Run(0.6f);
    EXPECT_FALSE(CameraShake::Instance()->IsShaking());
    EXPECT_EQ(w.Camera()->transform().Position(), rest) << "the view settles where it was";
    EXPECT_EQ(w.CountSounds("failed"), 1);
}

TEST(LossReason, TheTimerBarTurnsFromGreenThroughYellowToRedAndPulsesInItsLastQuarter) {
    const auto green = WaitingTimerBehaviour::BarColour(1.0f, 0.0);
    const auto yellow = WaitingTimerBehaviour::BarColour(0.5f, 0.0);
    const auto red = WaitingTimerBehaviour::BarColour(0.25f, 0.0);
    EXPECT_GT(green.g, green.r);
    EXPECT_GT(yellow.r, 0.9f);
    EXPECT_GT(yellow.g, 0.7f);
    EXPECT_GT(red.r, 0.9f);
    EXPECT_LT(red.g, 0.3f);
    // In the last quarter the colour swings with time; before it, it does not.
    EXPECT_NE(WaitingTimerBehaviour::BarColour(0.1f, 0.0).g, WaitingTimerBehaviour::BarColour(0.1f, 1.0 / 6.0).g);
    EXPECT_EQ(WaitingTimerBehaviour::BarColour(0.4f, 0.0).g, WaitingTimerBehaviour::BarColour(0.4f, 1.0 / 6.0).g);

    // In play: the warning sounds once, as the swimmer enters its last quarter.
    PagesWorld w({.levels = {Blocked("time")}});
    ASSERT_TRUE(w.Click("TapToPlayButton"));
    w.Level().SubmitRoute(Line({0.0f, 0.0f, -6.0f}, {0.0f, 0.0f, -4.0f}, 0.5f));
    WaitingTimerBehaviour* timer = w.Level().Characters().at(0)->waitingTimerRef.Get();
    ASSERT_TRUE(w.RunUntil([&] { return timer->IsWarning(); }, 3.0f));
    EXPECT_NEAR(timer->ShareLeft(), 0.25f, 0.02f);
    w.Step();
    EXPECT_EQ(w.CountSounds("timerWarning"), 1);
    w.Run(0.3f);
    EXPECT_EQ(w.CountSounds("timerWarning"), 1) << "once per run";
}

}  // namespace
}  // namespace CoveRunTesting::Pages
