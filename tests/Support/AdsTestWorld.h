// A world with the test ads SDK on staged settings, real UI routing and the journal captured,
// in a temporary data directory (the analytics service writes its events there).
#pragma once

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Platform/Application/BuildSettings.h"
#include "Platform/Application/Paths.h"
#include "Platform/Engine/Input.h"
#include "Platform/Engine/Journal.h"
#include "Platform/Engine/Log.h"
#include "Platform/Engine/World.h"
#include "Platform/Packages/AdsSdk.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/EventSystem.h"
#include "Platform/UI/UIQuery.h"

namespace AdsTest {

using Json = nlohmann::ordered_json;
// Stands up a whole engine world for ad tests and moves it forward by hand, a sixtieth of a second
// at a time. The constructor points the static parts (data directory, settings, input, viewport,
// journal) at this test before it builds the world, and the destructor resets them after the world
// is gone, so only one instance should exist at a time. Run, RunUntil and Click all advance
// through Step. Outcomes are read back from the journal lines kept in memory and from the
// analytics file on disk.
constexpr float kFrame = 1.0f / 60.0f;

// Settings where everything answers at once and fills, so a test stages only what it is about.
inline Platform::Packages::AdsSettings QuickSettings() {
    Platform::Packages::AdsSettings s;
    // The pointers lead into `s` itself, so the loop changes all three formats in place.
    for (auto* f : {&s.banner, &s.interstitial, &s.rewarded}) {
        f->loadLatency = 0.1f;
        f->fillRate = 1;
        f->showFailureRate = 0;
    }
    s.interstitial.duration = 3;
    s.interstitial.closeAfter = 1;
    s.rewarded.duration = 4;
    return s;
}

class AdsTestWorld {
public:
    explicit AdsTestWorld(Platform::Packages::AdsSettings settings = QuickSettings()) {
        // Clock ticks plus a random number keep test processes that run at the same time out of
        // each other's directory.
        dir = std::filesystem::temp_directory_path() /
              ("coverun-ads-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + "-" +
               std::to_string(std::random_device{}()));
        std::filesystem::create_directories(dir);
        Platform::Application::Paths::SetDataDir(dir);
        Platform::Application::BuildSettings::ResetForTests();
        Platform::Engine::Input::Reset();
        Platform::UI::Canvas::SetViewportSize(540, 960);
        Platform::Engine::Journal::SetSink([this](const Json& line) { journal.push_back(line); });
        Platform::Packages::AdsSdk::SetAutoClose(true);
        world = std::make_unique<Platform::Engine::World>();
        Platform::UI::EventSystem::Install(*world);
        // The check for null matters during teardown: unique_ptr::reset clears the pointer before
        // it deletes the world, so a journal line written by the dying world gets time 0 and frame
        // 0.
        Platform::Engine::Journal::SetClock([this] { return world ? world->TimeSeconds() : 0.0; },
                                            [this] { return world ? world->FrameCount() : 0LL; });
        Sdk().ApplySettings(std::move(settings));
    }
    ~AdsTestWorld() {
        // The world goes first, while the sink, the clock and the data directory it may use are
        // still in place.
        world.reset();
        Platform::Engine::Journal::SetClock({}, {});
        Platform::Engine::Journal::SetSink({});
        Platform::Engine::Input::Reset();
        Platform::Packages::AdsSdk::SetAutoClose(true);
        Platform::UI::Canvas::SetViewportSize(Platform::UI::Canvas::REFERENCE_WIDTH, Platform::UI::Canvas::REFERENCE_HEIGHT);
        Platform::Application::BuildSettings::ResetForTests();
        Platform::Application::Paths::SetDataDir({});
        std::error_code ec;
        // The overload with an error code does not throw on a file system error, which would end
        // the program if it left a destructor.
        std::filesystem::remove_all(dir, ec);
    }
    AdsTestWorld(const AdsTestWorld&) = delete;
    AdsTestWorld& operator=(const AdsTestWorld&) = delete;

    Platform::Packages::AdsSdk& Sdk() { return world->Service<Platform::Packages::AdsSdk>(); }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            // Comes before the world's frame, so that the frame sees the pointer events queued
            // since the last one.
            Platform::Engine::Input::BeginFrame();
            world->Frame(kFrame);
        }
    }
    // Rounds up to whole frames. The small subtraction absorbs float error: one second may come
    // out slightly above 60 and would otherwise run 61 frames, while 0.11 s (6.6 frames) still
    // becomes 7.
    void Run(float seconds) { Step(static_cast<int>(std::ceil(seconds / kFrame - 1e-3f))); }
    bool RunUntil(const std::function<bool()>& done, float maxSeconds) {
        for (int i = 0; i < static_cast<int>(std::ceil(maxSeconds / kFrame)); ++i) {
            if (done()) return true;
            Step();
        }
        // `done` is tested before each step and once more here, so a condition that is already
        // true costs no frame and one met in the very last frame still counts.
        return done();
    }

    // Presses the visible UI element `name` through normal pointer routing, as a script would.
    bool Click(const std::string& name) {
        // Looked up once, so press and release hit the same point even if the element moves in the
        // frame between them.
        const auto centre = Platform::UI::UIQuery::ScreenCenter(*world, name);
        if (!centre) return false;
        Platform::Engine::Input::QueueDown(*centre);
        Step();
        Platform::Engine::Input::QueueUp(*centre);
        Step();
        return true;
    }
    bool IsVisible(const std::string& name) { return Platform::UI::UIQuery::ScreenCenter(*world, name).has_value(); }

    // The journal's `ad` events, optionally of one format and stage.
    std::vector<Json> Ads(const std::string& format = {}, const std::string& stage = {}) const {
        std::vector<Json> out;
        for (const Json& j : journal) {
            if (j.value("event", "") != "ad") continue;
            // An empty filter lets every value pass.
            if (!format.empty() && j.value("format", "") != format) continue;
            if (!stage.empty() && j.value("stage", "") != stage) continue;
            out.push_back(j);
        }
        return out;
    }
    std::size_t Count(const std::string& format, const std::string& stage) const { return Ads(format, stage).size(); }

    // The analytics service's stored events of `name`.
    std::vector<Json> AnalyticsEvents(const std::string& name) const {
        std::vector<Json> out;
        std::ifstream in(dir / "analytics" / "events.jsonl");
        for (std::string line; std::getline(in, line);) {
            // With exceptions turned off a broken line parses to a discarded value and is skipped.
            // If the file does not exist, the loop never runs and the result is empty.
            Json j = Json::parse(line, nullptr, false);
            if (!j.is_discarded() && j.value("name", "") == name) out.push_back(j);
        }
        return out;
    }

    Platform::Engine::LogCapture log;
    std::filesystem::path dir;
    std::vector<Json> journal;
    std::unique_ptr<Platform::Engine::World> world;
};

}  // namespace AdsTest
