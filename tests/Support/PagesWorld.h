// The real game scene as the game builds it (pages, buttons, store, coin-fly overlay, the
// controllers holder), in a world with tweens, physics and the UI's pointer routing, over a
// small levels database and a temporary data directory. The player is a script: Click presses
// the centre of a named element through the pointer routing, exactly as the headless driver's
// "click" does, so whatever is drawn over it (or an input switch that is off) decides.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "App/GameScene.h"
#include "App/GameTemplates.h"
#include "Brio/Scripts/AdsManager.h"
#include "Brio/Scripts/HubloDataManager.h"
#include "Game/Scripts/CharacterBehaviour.h"
#include "Game/Scripts/CollectableBehavior.h"
#include "Game/Scripts/Controllers/GameController.h"
#include "Game/Scripts/Controllers/LevelController.h"
#include "Support/GameTestWorld.h"
#include "Platform/Application/Paths.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Input.h"
#include "Platform/Engine/Journal.h"
#include "Platform/Engine/Log.h"
#include "Platform/Engine/Random.h"
#include "Platform/Engine/Transform.h"
#include "Platform/Engine/World.h"
#include "Platform/Physics/PhysicsWorld.h"
#include "Platform/Prefs/Prefs.h"
#include "Platform/TemplateCore/CurrenciesController.h"
#include "Platform/TemplateCore/SaveController.h"
#include "Platform/TemplateCore/SaveInt.h"
#include "Platform/TemplateCore/TweenManager.h"
#include "Platform/TemplateCore/UIController.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/EventSystem.h"
#include "Platform/UI/RectTransform.h"
#include "Platform/UI/SafeArea.h"
#include "Platform/UI/UIQuery.h"
#include "Game/Scripts/UI/PageServices.h"

namespace CoveRunTesting::Pages {

using Platform::Engine::GameObject;
using Platform::Engine::Vector2;
using Platform::Engine::Vector3;

// Three swimmers far from a short route by the start, and `coins` coins: the test decides the
// outcome by saving swimmers and picking coins itself. The swimmers wait one second.
inline Level FarAwayLevel(int coins) {
    LevelSpec s;
    s.maxWaitingDuration = 1.0f;
    s.swimmers = {Swimmer({-4.0f, 0.0f, 5.0f}), Swimmer({0.0f, 0.0f, 5.0f}), Swimmer({4.0f, 0.0f, 5.0f})};
    for (int i = 0; i < coins; ++i) s.items.push_back(Coin({4.0f, 0.0f, -4.0f + 1.2f * static_cast<float>(i)}));
    return MakeLevel(s);
}

inline const std::vector<Vector3> SHORT_ROUTE = {{0.0f, 0.0f, -6.0f}, {0.0f, 0.0f, -5.0f}, {0.0f, 0.0f, -4.0f}};

// A rewarded video the test controls: ready or not, and what the player does with it.
struct VideoStandIn {
    bool ready = false;
    std::optional<std::string> adUnit = std::string("7c0de5f1a9b83e42");
    int requests = 0;
    std::vector<std::string> tokens;
    std::function<void(bool)> pending;  // the latest request's answer, until the test gives it

    // Answers the latest request (true: watched to its reward).
    void Finish(bool rewarded) {
        auto done = std::move(pending);
        pending = nullptr;
        if (done) done(rewarded);
    }
};

struct PagesWorldOptions {
    std::vector<Level> levels = {FarAwayLevel(2)};
    int levelIndex = 0;
    int coins = 0;  // the balance before the game starts
    // An existing data directory (a second run of the game); empty: a fresh one.
    std::filesystem::path dataDir{};
};

class PagesWorld {
    TempDir dir_;
    PagesWorldOptions options_;
    LevelsDatabase database_;

public:
    Platform::Engine::LogCapture log;

    explicit PagesWorld(PagesWorldOptions options = {})
        : options_(std::move(options)), database_(options_.levels, TemplateTable()) {
        using namespace Platform;
        const std::filesystem::path data = DataDir();
        Engine::Input::Reset();
        Engine::Random::Seed(7);
        UI::Canvas::SetViewportSize(540, 960);
        UI::SafeArea::Reset();
        Application::Paths::SetDataDir(data);
        TemplateCore::SaveController::ResetForTests(data);
        Prefs::Prefs::ResetForTests();
        Prefs::Prefs::Open(data);
        if (options_.dataDir.empty()) {
            TemplateCore::SaveController::GetSaveObject<TemplateCore::SaveInt>(GameController::LEVEL_NUMBER_SAVE).Value = options_.levelIndex;
            TemplateCore::SaveController::GetSaveObject<TemplateCore::SaveInt>(TemplateCore::CurrenciesController::SaveKey(TemplateCore::CurrencyType::Coins))
                .Value = options_.coins;
        }
        Engine::Journal::SetSink([this](const nlohmann::ordered_json& line) { journal.push_back(line); });
        Kestrel::PageServices::SetRewardedStandInForTests(nullptr);

        world.AddSystem(&tweens);
        UI::EventSystem::Install(world);
        // The managers as start-up makes them (they survive the game scene's load).
        GameObject::Create("AdsManager")->AddComponent<Brio::AdsManager>();
        GameObject::Create("HubloDataManager")->AddComponent<Brio::HubloDataManager>();
        App::RegisterGameTemplates();
        world.Scenes().Register(App::GameScene::GAME_SCENE, [this] { App::GameScene::BuildGameScene(&database_); });
        world.Scenes().LoadSceneNow(App::GameScene::GAME_SCENE);
        Step();  // the scene starts: pages initialised, the level loaded behind the menu
    }

    ~PagesWorld() {
        Kestrel::PageServices::SetRewardedStandInForTests(nullptr);
        Platform::Engine::Journal::SetSink({});
        Platform::Engine::Input::Reset();
        if (LevelsDatabase::instance == &database_) LevelsDatabase::instance = nullptr;
        Platform::UI::Canvas::SetViewportSize(Platform::UI::Canvas::REFERENCE_WIDTH, Platform::UI::Canvas::REFERENCE_HEIGHT);
    }
    PagesWorld(const PagesWorld&) = delete;
    PagesWorld& operator=(const PagesWorld&) = delete;

    std::filesystem::path DataDir() const { return options_.dataDir.empty() ? dir_.Path() : options_.dataDir; }
    // Keeps the data directory for a second run (the temporary one goes with this world).
    const std::filesystem::path& OwnDir() const { return dir_.Path(); }

    // --- Running -----------------------------------------------------------------------------
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            Platform::Engine::Input::BeginFrame();
            world.Frame(FRAME);
        }
    }
    void Run(float seconds) { Step(static_cast<int>(std::ceil(seconds / FRAME - 1e-3f))); }
    bool RunUntil(const std::function<bool()>& done, float maxSeconds) {
        for (int i = 0; i < static_cast<int>(std::ceil(maxSeconds / FRAME)); ++i) {
            if (done()) return true;
            Step();
        }
        return done();
    }
    double Now() const { return world.TimeSeconds(); }

    // --- The player's finger ------------------------------------------------------------------
    std::optional<Vector2> CentreOf(const std::string& name) { return Platform::UI::UIQuery::ScreenCenter(world, name); }
    bool IsVisible(const std::string& name) { return CentreOf(name).has_value(); }
    // Presses and releases the centre of the visible element `name` (down and up in two frames,
    // as a tap). False when no such element can be seen.
    bool Click(const std::string& name) {
        const auto centre = CentreOf(name);
        if (!centre) return false;
        Tap(*centre);
        return true;
    }
    void Tap(Vector2 screen) {
        Platform::Engine::Input::QueueDown(screen);
        Step();
        Platform::Engine::Input::QueueUp(screen);
        Step();
    }
    Vector2 ScreenOf(Vector3 worldPoint) const {
        const Vector3 s = Camera()->WorldToScreenPoint(worldPoint);
        return {s.x, s.y};
    }
    void Down(Vector3 at) {
        Platform::Engine::Input::QueueDown(ScreenOf(at));
        Step();
    }
    void Move(Vector3 to) {
        Platform::Engine::Input::QueueMove(ScreenOf(to));
        Step();
    }
    void Up(Vector3 at) {
        Platform::Engine::Input::QueueUp(ScreenOf(at));
        Step();
    }

    // --- Playing a level to its end ---------------------------------------------------------
    LevelController& Level() const { return *LevelController::Instance(); }
    GameController& Game() const { return *GameController::Instance(); }
    // Tap to play, then the short route as if drawn.
    void StartRun() {
        ASSERT_TRUE(Click("TapToPlayButton"));
        Level().SubmitRoute(SHORT_ROUTE);
        ASSERT_TRUE(Level().IsResetSimulationAvailable());
    }
    // Wins with `saved` swimmers saved (1..3) and `picked` coins picked; the complete page shows.
    void Win(int saved, int picked) {
        Run(0.3f);  // every coin has popped in
        StartRun();
        for (int i = 0; i < saved; ++i) Level().Characters().at(static_cast<std::size_t>(i))->Save();
        auto coins = world.FindObjectsOfType<Kestrel::CoveRun::CollectableBehavior>(false);
        ASSERT_GE(static_cast<int>(coins.size()), picked);
        for (int i = 0; i < picked; ++i) coins[static_cast<std::size_t>(i)]->Interact();
        ASSERT_TRUE(RunUntil([&] { return Shown<Kestrel::UIComplete>(); }, 4.0f)) << "the level must be won";
    }
    // Loses (nobody saved; the swimmers drown); the game over page shows.
    void Lose() {
        StartRun();
        ASSERT_TRUE(RunUntil([&] { return Shown<Kestrel::UIGameOver>(); }, 4.0f)) << "the level must be lost";
    }

    // --- Looking ------------------------------------------------------------------------------
    template <class Page>
    Page* GetPage() const {
        return Platform::TemplateCore::UIController::GetPage<Page>();
    }
    template <class Page>
    bool Shown() const {
        Page* p = GetPage<Page>();
        return p && p->IsPageDisplayed();
    }
    GameObject* Find(const std::string& name) const { return world.Find(name, true); }
    template <class T>
    T* FindComponent(const std::string& objectName) const {
        GameObject* go = Find(objectName);
        return go ? go->GetComponent<T>() : nullptr;
    }
    float ScaleOf(const std::string& objectName) const {
        GameObject* go = Find(objectName);
        return go ? go->GetTransform().LocalScale().x : -1.0f;
    }
    float AnchoredX(const std::string& objectName) const {
        auto* r = FindComponent<Platform::UI::RectTransform>(objectName);
        return r ? r->anchoredPosition.x : -1e9f;
    }
    int Coins() const { return Platform::TemplateCore::CurrenciesController::Get(Platform::TemplateCore::CurrencyType::Coins); }
    int LevelIndex() const { return GameController::CurrentLevelIndex(); }

    std::vector<nlohmann::ordered_json> Events(const std::string& event) const {
        std::vector<nlohmann::ordered_json> out;
        for (const auto& line : journal) {
            if (line.value("event", "") == event) out.push_back(line);
        }
        return out;
    }
    int Count(const std::string& event) const { return static_cast<int>(Events(event).size()); }
    int CountPage(const std::string& event, const std::string& page) const {
        int n = 0;
        for (const auto& e : Events(event)) n += e.value("page", "") == page ? 1 : 0;
        return n;
    }
    int CountButton(const std::string& name) const {
        int n = 0;
        for (const auto& e : Events("button")) n += e.value("name", "") == name ? 1 : 0;
        return n;
    }
    int CountSounds(const std::string& name) const {
        int n = 0;
        for (const auto& e : Events("sound")) n += e.value("name", "") == name ? 1 : 0;
        return n;
    }
    // Coins paid into the balance since the start (the journal's currency lines).
    int CoinsPaid() const {
        int n = 0;
        for (const auto& e : Events("currency")) n += e.value("delta", 0) > 0 ? e.value("delta", 0) : 0;
        return n;
    }

    // Installs a rewarded video the test controls.
    std::shared_ptr<VideoStandIn> InstallVideo(bool ready) {
        auto video = std::make_shared<VideoStandIn>();
        video->ready = ready;
        auto standIn = std::make_shared<Kestrel::PageServices::RewardedStandIn>();
        std::weak_ptr<VideoStandIn> weak = video;
        standIn->isReady = [weak] { auto v = weak.lock(); return v && v->ready; };
        standIn->loadedAdUnit = [weak]() -> std::optional<std::string> {
            auto v = weak.lock();
            return v && v->ready ? v->adUnit : std::nullopt;
        };
        standIn->show = [weak](const std::string& token, float, std::function<void(bool)> done) {
            auto v = weak.lock();
            if (!v || !v->ready) {
                if (done) done(false);
                return;
            }
            ++v->requests;
            v->tokens.push_back(token);
            v->pending = std::move(done);  // the latest request only, as the advertisement manager keeps
        };
        Kestrel::PageServices::SetRewardedStandInForTests(standIn);
        return video;
    }

    Platform::Render::Camera* Camera() const { return Platform::Render::Camera::Main(); }

    // Declared in this order: tweens outlive the world, physics goes before its objects.
    Platform::TemplateCore::TweenManager tweens;
    Platform::Engine::World world;
    Platform::Physics::PhysicsWorld physics{world};
    std::vector<nlohmann::ordered_json> journal;
};

}  // namespace CoveRunTesting::Pages
