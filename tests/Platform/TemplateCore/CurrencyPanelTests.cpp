// The currency panel follows its currency through the store, and lets go of it when it goes.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Log.h"
#include "Platform/Engine/World.h"
#include "Platform/TemplateCore/CurrenciesController.h"
#include "Platform/TemplateCore/CurrencyPanel.h"
#include "Platform/TemplateCore/SaveController.h"
#include "Platform/TemplateCore/SaveInt.h"
#include "Platform/TemplateCore/TweenManager.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/RectTransform.h"
#include "Platform/UI/Text.h"

namespace Platform::TemplateCore {
namespace {

// Wires a real store to a panel with a text and an image. The save directory is set before the
// store starts, since balances are read from there, and the tween manager is declared before the
// world so that it outlives it.
class CurrencyPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() / ("coverun-panel-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(dir);
        SaveController::ResetForTests(dir);
        world.AddSystem(&tweens);
        store = world.CreateObject("Holder")->AddComponent<CurrenciesController>();
        store->Init();
        Engine::GameObject* go = world.CreateObject("CoinsPanel");
        go->AddComponent<UI::RectTransform>();
        panel = go->AddComponent<CurrencyPanel>();
        // The panel does not get its text and image by itself here; both are assigned before
        // Initialise, which writes to them.
        panel->amountText = world.CreateObject("Amount", go)->AddComponent<UI::Text>();
        panel->iconImage = world.CreateObject("Icon", go)->AddComponent<UI::Image>();
    }
    void TearDown() override {
        SaveController::ResetForTests();
        // The overload with an error code does not throw, so a directory that cannot be removed
        // does not fail the test.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::string Shown() const { return panel->amountText->text; }

    std::filesystem::path dir;
    TweenManager tweens;
    Engine::World world;
    CurrenciesController* store = nullptr;
    CurrencyPanel* panel = nullptr;
};

TEST_F(CurrencyPanelTest, ShowsTheBalanceAndEveryChange) {
    // Set before the panel is bound, so the "40" must be read from the store at binding and not
    // come from a change event.
    CurrenciesController::Set(CurrencyType::Coins, 40);
    panel->Initialise();
    EXPECT_EQ(Shown(), "40");
    EXPECT_EQ(panel->iconImage->sprite, "Coin");
    CurrenciesController::Add(CurrencyType::Coins, 14);
    EXPECT_EQ(Shown(), "54");
    CurrenciesController::Subtract(CurrencyType::Coins, 100);
    EXPECT_EQ(Shown(), "0") << "the store stops at zero and the panel with it";
    panel->Initialise();  // binding twice follows once
    world.Frame(0.5f);
    CurrenciesController::Add(CurrencyType::Coins, 1);
    EXPECT_EQ(Shown(), "1");
    // The second Initialise did not leave a second listener behind.
    EXPECT_EQ(store->onCurrencyChanged.Count(), 1u);
}

TEST_F(CurrencyPanelTest, ANegativeSavedBalanceStartsFromZero) {
    // Written straight into the save object, because Subtract stops at zero and could not produce
    // a negative balance. Init is then run again to make the store examine it.
    SaveController::GetSaveObject<SaveInt>(CurrenciesController::SaveKey(CurrencyType::Coins)).Value = -40;
    Engine::LogCapture log;
    store->Init();
    panel->Initialise();
    EXPECT_EQ(Shown(), "0");
    EXPECT_TRUE(log.Contains("[Currencies] The saved balance of Coins was -40; it starts from 0"));
    // The store itself was corrected; the panel is not merely hiding the -40.
    EXPECT_FALSE(CurrenciesController::HasAmount(CurrencyType::Coins, 1));
}

TEST_F(CurrencyPanelTest, ADestroyedPanelLetsGoOfTheStore) {
    panel->Initialise();
    ASSERT_EQ(store->onCurrencyChanged.Count(), 1u);
    Engine::GameObject::Destroy(&panel->gameObject());
    // Checked before any frame runs, so the listener must be removed within Destroy itself. Left
    // in place, it would be called on a dead panel by the next Add.
    EXPECT_EQ(store->onCurrencyChanged.Count(), 0u);
    CurrenciesController::Add(CurrencyType::Coins, 5);  // nothing left to call
    world.Frame(0.1f);
}

TEST_F(CurrencyPanelTest, WithoutAStoreItSaysSoAndShowsZero) {
    // The store goes before the panel is bound, so Initialise has to cope with finding none: it
    // stays unbound, shows zero and logs the reason.
    Engine::GameObject::Destroy(&store->gameObject());
    world.Frame(0.02f);
    Engine::LogCapture log;
    panel->Initialise();
    EXPECT_FALSE(panel->IsBound());
    EXPECT_EQ(Shown(), "0");
    EXPECT_TRUE(log.ContainsFragment("[Currency Panel] No currencies store"));
}

}  // namespace
}  // namespace Platform::TemplateCore
