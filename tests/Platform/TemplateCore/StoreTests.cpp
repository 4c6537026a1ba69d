// The skins store and its page, without the game around them: buying with coins, refusing
// what cannot be paid, the selection kept in the save store, and a tampered save.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Log.h"
#include "Platform/Engine/Journal.h"
#include "Platform/Engine/World.h"
#include "Platform/TemplateCore/CurrenciesController.h"
#include "Platform/TemplateCore/SaveController.h"
#include "Platform/TemplateCore/SaveInt.h"
#include "Platform/TemplateCore/StoreController.h"
#include "Platform/TemplateCore/TweenManager.h"
#include "Platform/TemplateCore/UIController.h"
#include "Platform/TemplateCore/UIStore.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/GraphicRaycaster.h"

namespace Platform::TemplateCore {
namespace {

// Catalogue used by every test here: id 0 costs nothing and is the only one with the last flag
// set, so it is owned from the start, while ids 1 and 2 cost 150 and 300 coins. The coin amounts
// in the tests are chosen around these prices.
StoreTabData Boats() {
    return {StoreTab::Boats,
            {{0, "Classic", "Boat", 0, true}, {1, "Coral", "BoatRed", 150, false}, {2, "Sunny", "BoatYellow", 300, false}}};
}

// Gives each test its own save directory and a freshly built world. Build can run again within a
// test to act as a second launch over the same saved files.
class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The random suffix keeps test processes running at the same time out of each other's
        // saves.
        dir = std::filesystem::temp_directory_path() / ("coverun-store-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(dir);
        SaveController::ResetForTests(dir);
        Build();
    }
    void TearDown() override {
        SaveController::ResetForTests();
        std::error_code ec;
        // The error_code overload reports a failed removal through ec instead of throwing out of
        // the teardown.
        std::filesystem::remove_all(dir, ec);
    }
    // Order matters: the save store is initialised before the currencies and the store that keep
    // their values in it, and the pages are set up before the store.
    void Build() {
        // Without this, make_unique would construct the new world while the old one still existed.
        // The raw component pointers below are reassigned after it, since the old ones die with
        // their world.
        world.reset();  // one world at a time
        world = std::make_unique<Engine::World>();
        world->AddSystem(&tweens);
        Engine::GameObject* holder = world->CreateObject("Holder");
        currencies = holder->AddComponent<CurrenciesController>();
        store = holder->AddComponent<StoreController>();
        store->SetTabs({Boats()});
        Engine::GameObject* ui = world->CreateObject("UI");
        controller = ui->AddComponent<UIController>();
        Engine::GameObject* pageObject = world->CreateObject("UIStore", ui);
        pageObject->AddComponent<UI::Canvas>();
        pageObject->AddComponent<UI::GraphicRaycaster>();
        page = pageObject->AddComponent<UIStore>();
        SaveController::Init(false, false, -1);
        controller->Init();
        currencies->Init();
        controller->InitPages();
        store->Init();
        selections = 0;
        // Subscribed after Init, so the counter covers only selections made by the test itself.
        store->productSelected.Add([this](StoreTab, const StoreProduct&) { ++selections; });
    }
    // Runs 30 frames of 1/60 s, half a second of game time, so the page has finished opening
    // before a test clicks on it.
    void Open() {
        StoreController::Open();
        for (int i = 0; i < 30; ++i) world->Frame(1.0f / 60);
    }

    std::filesystem::path dir;
    // Declared before world so that it is destroyed after it: the world holds a pointer to this
    // object.
    TweenManager tweens;
    std::unique_ptr<Engine::World> world;
    CurrenciesController* currencies = nullptr;
    StoreController* store = nullptr;
    UIController* controller = nullptr;
    UIStore* page = nullptr;
    int selections = 0;
};

TEST_F(StoreTest, BuyingPaysOnceSelectsAndIsKeptAcrossRuns) {
    CurrenciesController::Set(CurrencyType::Coins, 200);
    Open();
    ASSERT_EQ(page->TileCount(), 3);
    EXPECT_EQ(page->StateOf(0), UIStore::TileState::Selected);
    // 200 coins minus the price of 150 leaves 50, and one click both buys and selects.
    page->OnProductClicked(1);
    EXPECT_EQ(CurrenciesController::Get(CurrencyType::Coins), 50);
    EXPECT_EQ(page->StateOf(1), UIStore::TileState::Selected);
    EXPECT_EQ(page->StateOf(0), UIStore::TileState::Owned);
    EXPECT_EQ(selections, 1);
    page->OnProductClicked(1);  // the boat in use: nothing happens
    EXPECT_EQ(selections, 1);
    EXPECT_EQ(CurrenciesController::Get(CurrencyType::Coins), 50);
    page->OnProductClicked(0);  // an owned one: used again for free
    EXPECT_EQ(selections, 2);
    EXPECT_EQ(CurrenciesController::Get(CurrencyType::Coins), 50);
    // Selects id 1 again before saving, because a reload that lost the selection would fall back
    // to id 0 and could not be told from a kept one.
    page->OnProductClicked(1);
    ASSERT_TRUE(SaveController::Save());

    // Starts a second run on the same directory, so the values checked below must come from the
    // file.
    SaveController::ResetForTests(dir);
    Build();
    EXPECT_EQ(StoreController::GetSelectedProduct(StoreTab::Boats)->id, 1);
    EXPECT_TRUE(StoreController::IsUnlocked(StoreTab::Boats, 1));
    EXPECT_EQ(StoreController::GetSelectedPrefab(StoreTab::Boats), "BoatRed");
    EXPECT_EQ(CurrenciesController::Get(CurrencyType::Coins), 50);
}

TEST_F(StoreTest, WhatCannotBePaidIsRefusedWithAShake) {
    // One coin short of the 300 that id 2 costs, the tightest case for the price check.
    CurrenciesController::Set(CurrencyType::Coins, 299);
    Open();
    page->OnProductClicked(2);
    EXPECT_TRUE(page->IsShaking(2));
    EXPECT_EQ(page->StateOf(2), UIStore::TileState::Locked);
    EXPECT_EQ(CurrenciesController::Get(CurrencyType::Coins), 299);
    EXPECT_EQ(selections, 0);
    for (int i = 0; i < 40; ++i) world->Frame(1.0f / 60);
    EXPECT_FALSE(page->IsShaking(2)) << "the shake ends";
    // Asks the store directly, showing that the refusal does not depend on the page.
    EXPECT_FALSE(StoreController::TryUnlock(StoreTab::Boats, 2));
    EXPECT_EQ(CurrenciesController::Get(CurrencyType::Coins), 299) << "never below what the player had";
}

// Covers an existing but locked id (2), an id past the catalogue (17) and a negative one (-3).
TEST_F(StoreTest, ATamperedSelectionFallsBackToTheFirstBoat) {
    // A save that names a boat never bought (or one that does not exist).
    for (const int saved : {2, 17, -3}) {
        SCOPED_TRACE(saved);
        SaveController::GetSaveObject<SaveInt>("store:selected:Boats").Value = saved;
        // A new capture for each value, so a warning from an earlier round cannot satisfy this
        // one.
        Engine::LogCapture log;
        store->Init();
        EXPECT_EQ(StoreController::GetSelectedProduct(StoreTab::Boats)->id, 0);
        EXPECT_TRUE(log.ContainsFragment("is not available; using the first one"));
    }
}

TEST_F(StoreTest, AClosedPageIgnoresTapsAndClosingReportsOnce) {
    // Far more than the price of 150, so a refused click can only be due to the page's state.
    CurrenciesController::Set(CurrencyType::Coins, 1000);
    page->OnProductClicked(1);
    EXPECT_FALSE(StoreController::IsUnlocked(StoreTab::Boats, 1)) << "nothing is bought through a closed page";
    Open();
    int closed = 0;
    // Counts this page only. The second Close comes before any frame has run, and the total must
    // still be 1.
    controller->pageClosed.Add([&](UIPage* p, std::type_index) { closed += p == page ? 1 : 0; });
    page->Close();
    page->Close();
    page->OnProductClicked(1);  // the page is closing
    for (int i = 0; i < 30; ++i) world->Frame(1.0f / 60);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(StoreController::IsStoreOpened());
    EXPECT_EQ(CurrenciesController::Get(CurrencyType::Coins), 1000);
}

}  // namespace
}  // namespace Platform::TemplateCore
