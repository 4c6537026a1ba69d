// The cross-promotion's world for tests: a real hub store and remote game list, the managers,
// preferences in a temporary directory, the "OnFireCanvas" as the game builds it, the UI's
// pointer routing, a journal and a record of every address handed to the opener.
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "Support/LoopbackServer.h"
#include "App/OnFireCanvasBuilder.h"
#include "Brio/Scripts/AnalyticsManager.h"
#include "Brio/Scripts/ConfigurationManager.h"
#include "Brio/Scripts/HubloDataManager.h"
#include "Brio/Scripts/OnFireAlert.h"
#include "devserver/IconPainter.h"
#include "Support/HubTestEnv.h"
#include "Platform/Web/UrlOpener.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Input.h"
#include "Platform/Engine/Journal.h"
#include "Platform/Engine/ObjectTemplates.h"
#include "Platform/Engine/World.h"
#include "Platform/Packages/RemoteConfig.h"
#include "Platform/Prefs/Prefs.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/EventSystem.h"
#include "Platform/UI/UIQuery.h"

namespace OnFireTest {

using Platform::Engine::GameObject;

inline double NowSeconds() {
    return static_cast<double>(std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count());
}

// A loopback peer for icons: real pictures, an error status, bytes that are no picture, a
// picture over the size cap and a slow answer.
class IconServer : public CoverunTest::LoopbackServer {
public:
    IconServer() {
        const auto png = [](int side) { return Devserver::IconPainter::EncodePng(side, side, Devserver::IconPainter::Paint("test", side)); };
        const std::string small = png(64), large = png(512), huge = png(1100);
        server_.Get("/icon.png", [small](const httplib::Request&, httplib::Response& res) { res.set_content(small, "image/png"); });
        server_.Get("/large.png", [large](const httplib::Request&, httplib::Response& res) { res.set_content(large, "image/png"); });
        server_.Get("/huge.png", [huge](const httplib::Request&, httplib::Response& res) { res.set_content(huge, "image/png"); });
        // A few bytes that claim a picture of 20000 pixels a side.
        std::string claims("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x4e\x20\0\0\x4e\x20\x08\x06\0\0\0", 29);
        claims += std::string(64, '\0');
        server_.Get("/claims-huge.png", [claims](const httplib::Request&, httplib::Response& res) { res.set_content(claims, "image/png"); });
        server_.Get("/missing.png", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
        server_.Get("/text.png", [](const httplib::Request&, httplib::Response& res) { res.set_content("<html>not an icon</html>", "image/png"); });
        server_.Get("/slow.png", [small](const httplib::Request&, httplib::Response& res) {
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            res.set_content(small, "image/png");
        });
        Listen();
    }
};

// A remote-configuration game list entry.
inline nlohmann::ordered_json App(const std::string& bundle, const std::string& title, const std::string& icon, const std::string& store) {
    nlohmann::ordered_json j = {{"bundle", bundle}, {"title", title}, {"description", title + " is a game of ours."}, {"icon_url", icon}};
    if (!store.empty()) j["google_play"] = store;
    return j;
}

class World {
public:
    HubTest::HubEnv env;
    Platform::Engine::World world;
    std::vector<nlohmann::ordered_json> journal;
    std::vector<std::string> opened;
    Brio::OnFireAlert* alert = nullptr;

    // `apps`: the remote game list; `adSetup`: the "ad_setup" document (labels as served).
    World(const nlohmann::ordered_json& apps, const nlohmann::ordered_json& adSetup) {
        using namespace Platform;
        Engine::Input::Reset();
        Platform::UI::Canvas::SetViewportSize(540, 960);  // OpenSSL has a global UI too
        Prefs::Prefs::ResetForTests();
        Prefs::Prefs::Open(env.Dir());
        Packages::RemoteConfig::Instance().ResetForTests();
        Packages::RemoteConfig::Instance().SetStateFile(env.Dir() / "remote_config_state.json");
        Packages::RemoteConfig::Instance().SetDefaults({{"apps", apps.dump()}, {"ad_setup", adSetup.dump()}});
        Engine::Journal::SetSink([this](const nlohmann::ordered_json& line) { journal.push_back(line); });
        Web::UrlOpener::SetHandler([this](const std::string& url) { opened.push_back(url); });
        Platform::UI::EventSystem::Install(world);
        GameObject::Create("ConfigurationManager")->AddComponent<Brio::ConfigurationManager>();
        GameObject::Create("HubloDataManager")->AddComponent<Brio::HubloDataManager>();
        GameObject::Create("AnalyticsManager")->AddComponent<Brio::AnalyticsManager>();
        GameObject* canvas = App::OnFireCanvasBuilder::Build();
        alert = canvas->GetComponent<Brio::OnFireAlert>();
        Step();
    }
    ~World() {
        Platform::Web::UrlOpener::SetHandler({});
        Platform::Engine::Journal::SetSink({});
        Platform::Engine::Input::Reset();
        Platform::Packages::RemoteConfig::Instance().ResetForTests();
        Platform::Prefs::Prefs::ResetForTests();
        Platform::UI::Canvas::SetViewportSize(Platform::UI::Canvas::REFERENCE_WIDTH, Platform::UI::Canvas::REFERENCE_HEIGHT);
    }
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            Platform::Engine::Input::BeginFrame();
            world.Frame(1.0f / 60.0f);
        }
    }
    void Run(float seconds) { Step(static_cast<int>(std::ceil(seconds * 60.0f))); }
    // Frames with real time between them (network answers), until `done` or the limit.
    bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::milliseconds(10000)) {
        return PumpWorld(world, done, limit);
    }
    static bool PumpWorld(Platform::Engine::World& world, const std::function<bool()>& done,
                          std::chrono::milliseconds limit = std::chrono::milliseconds(10000)) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            Platform::Engine::Input::BeginFrame();
            world.Frame(1.0f / 60.0f);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // A tap on the visible element `name` through the pointer routing; then past the buttons'
    // delay and their blocked time, so the next tap counts.
    bool Click(const std::string& name) {
        const auto centre = Platform::UI::UIQuery::ScreenCenter(world, name);
        if (!centre) return false;
        Platform::Engine::Input::QueueDown(*centre);
        Step();
        Platform::Engine::Input::QueueUp(*centre);
        Step();
        Run(0.6f);
        return true;
    }
    bool Visible(const std::string& name) { return Platform::UI::UIQuery::ScreenCenter(world, name).has_value(); }

    std::vector<nlohmann::ordered_json> Events(const std::string& event) const {
        std::vector<nlohmann::ordered_json> out;
        for (const auto& line : journal) {
            if (line.value("event", "") == event) out.push_back(line);
        }
        return out;
    }
    // The cross-promotion's analytics events (the session's own "new_session" left out).
    std::vector<nlohmann::ordered_json> Analytics() const {
        std::vector<nlohmann::ordered_json> out;
        for (const auto& line : Events("analytics")) {
            if (line.value("name", "") != "new_session") out.push_back(line);
        }
        return out;
    }
    std::vector<std::string> AnalyticsNames() const {
        std::vector<std::string> out;
        for (const auto& line : Analytics()) out.push_back(line.value("name", ""));
        return out;
    }
};

}  // namespace OnFireTest
