// Coin balances kept in the save store.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "Platform/Engine/World.h"
#include "Platform/TemplateCore/CurrenciesController.h"
#include "Platform/TemplateCore/SaveController.h"
#include "Platform/TemplateCore/SaveInt.h"

namespace Platform::TemplateCore {
namespace {

namespace fs = std::filesystem;

// Gives the tests a save store in a directory of their own. The store is pointed there and
// initialised before the controller, because the controller keeps its balances in save objects.
class CurrenciesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The random suffix keeps test runs that overlap out of one another's files.
        dir = fs::temp_directory_path() / ("coverun-coins-" + std::to_string(std::random_device{}()));
        fs::create_directories(dir);
        SaveController::ResetForTests(dir);
        SaveController::Init(false, false, -1);
        controller = Engine::GameObject::Create("Holder")->AddComponent<CurrenciesController>();
        controller->Init();
    }
    void TearDown() override {
        SaveController::ResetForTests();
        fs::remove_all(dir);
    }
    fs::path dir;
    Engine::World world;
    CurrenciesController* controller = nullptr;
};

TEST_F(CurrenciesTest, AddingMarksTheSaveAndIsKeptUnderItsKey) {
    std::vector<int> deltas;
    controller->onCurrencyChanged.Add([&](CurrencyType, int d) { deltas.push_back(d); });
    // A fresh store carries no mark, so the mark seen after the two additions comes from them.
    EXPECT_FALSE(SaveController::IsSaveRequired());
    CurrenciesController::Add(CurrencyType::Coins, 7);
    CurrenciesController::Add(CurrencyType::Coins, 5);
    EXPECT_EQ(CurrenciesController::Get(CurrencyType::Coins), 12);
    EXPECT_TRUE(SaveController::IsSaveRequired());
    // Listeners get the change, not the new balance: 7 then 5, rather than 7 then 12.
    EXPECT_EQ(deltas, (std::vector<int>{7, 5}));
    EXPECT_EQ(SaveController::GetSaveObject<SaveInt>("currency:0").Value, 12);
    ASSERT_TRUE(SaveController::Save());
    // Resetting over the same directory drops what is in memory, so the 12 below has to come from
    // the file.
    SaveController::ResetForTests(dir);
    EXPECT_EQ(SaveController::GetSaveObject<SaveInt>("currency:0").Value, 12);
}

TEST_F(CurrenciesTest, ABalanceNeitherGoesNegativeNorWraps) {
    CurrenciesController::Add(CurrencyType::Coins, 3);
    CurrenciesController::Subtract(CurrencyType::Coins, 10);
    EXPECT_EQ(CurrenciesController::Get(CurrencyType::Coins), 0);
    CurrenciesController::Set(CurrencyType::Coins, 2147483600);
    // The true sum, 2147484600, is 953 above the largest 32-bit int, so the balance stops at that
    // limit.
    CurrenciesController::Add(CurrencyType::Coins, 1000);
    EXPECT_EQ(CurrenciesController::Get(CurrencyType::Coins), 2147483647);
}

}  // namespace
}  // namespace Platform::TemplateCore
