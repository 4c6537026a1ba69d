// The autopilot plays on through the pages a player closes: the on-fire alert opened over the
// menu at every level's end is closed with its button, and the results keep coming.
#include <gtest/gtest.h>

#include <chrono>

#include "App/GameApp.h"
#include "App/SimulationScene.h"
#include "Brio/Scripts/OnFireAlert.h"
#include "Platform/Application/BuildSettings.h"
#include "Platform/Application/Paths.h"
#include "Platform/Engine/Journal.h"
#include "Platform/Engine/World.h"
#include "Platform/Packages/RemoteConfig.h"
#include "Platform/Prefs/Prefs.h"
#include "Platform/TemplateCore/SaveController.h"
#include "Platform/TemplateCore/UIController.h"
#include "Platform/UI/Canvas.h"
#include "Game/Scripts/UI/UIMainMenu.h"
#include "crashtest/Autopilot.h"

namespace {

class AutopilotRun : public ::testing::Test {
protected:
    void TearDown() override {
        Platform::Engine::Journal::SetSink(nullptr);
        Platform::Packages::RemoteConfig::Instance().ResetForTests();
        Platform::TemplateCore::SaveController::ResetForTests();
        Platform::Prefs::Prefs::ResetForTests();
        Platform::Application::BuildSettings::ResetForTests();
        Platform::Application::Paths::SetDataDir({});
    }
    App::ScratchDir data{"coverun-autopilot"};
};

TEST_F(AutopilotRun, ClosesTheOnFireAlertAndPlaysOn) {
    App::Options options;
    options.headless = true;
    options.seed = 5;
    options.dataDir = data.Path().string();
    App::GameApp app(options);
    ASSERT_TRUE(app.Start()) << app.FailureReason();

    CrashTest::AutopilotSettings settings;
    settings.results = 4;
    settings.untilLevel = 1 << 30;
    settings.stuckSeconds = 20;  // a run stuck behind the alert gives up well within the test's time
    CrashTest::Autopilot pilot(settings);

    int opened = 0, closedSeen = 0;
    bool wasShown = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!app.QuitRequested() && std::chrono::steady_clock::now() < deadline) {
        pilot.BeforeFrame(app);
        app.Frame(1.0f / 60.0f);
        auto alerts = app.World().FindObjectsOfType<Brio::OnFireAlert>();
        ASSERT_EQ(alerts.size(), 1u);
        Brio::OnFireAlert* alert = alerts.front();
        auto* menu = Platform::TemplateCore::UIController::GetPage<Kestrel::UIMainMenu>();
        // Over the menu after each result, as at an interstitial occasion.
        if (!alert->IsShown() && menu && menu->IsPageDisplayed() && pilot.LevelsFinished() > opened) {
            alert->gameObject().GetComponent<Platform::UI::Canvas>()->SetEnabled(true);
            ++opened;
        }
        if (wasShown && !alert->IsShown()) ++closedSeen;
        wasShown = alert->IsShown();
    }
    app.Shutdown();
    EXPECT_FALSE(pilot.Stuck()) << "the autopilot gave up behind the alert";
    EXPECT_GE(pilot.LevelsFinished(), 4);
    EXPECT_GE(opened, 3);
    EXPECT_EQ(closedSeen, opened) << "every alert opened was closed";
}

}  // namespace
