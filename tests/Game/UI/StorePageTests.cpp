// The skins store from the menu: a boat bought with coins shows on the level at once and is
// remembered; too few coins are refused with a shake and the balance never goes below zero.
#include <gtest/gtest.h>

#include <set>

#include "Game/Scripts/BoatBehaviour.h"
#include "Support/PagesWorld.h"
#include "Platform/Engine/ObjectTemplates.h"
#include "Platform/Render/MeshRenderer.h"
#include "Platform/Render/Palette.h"
#include "Platform/TemplateCore/StoreController.h"
#include "Platform/TemplateCore/UIStore.h"
#include "Game/Scripts/UI/UIMainMenu.h"

namespace CoveRunTesting::Pages {
namespace {

using Platform::TemplateCore::StoreController;
using Platform::TemplateCore::StoreTab;
using Platform::TemplateCore::UIStore;

// The boat on the level is the selected product's template.
std::string BoatTemplate(PagesWorld& w) { return w.Level().Boat() ? w.Level().Boat()->gameObject().Name() : ""; }

const Platform::TemplateCore::StoreProduct& Product(int position) {
    return StoreController::GetProducts(StoreTab::Boats)->at(static_cast<std::size_t>(position));
}

void OpenStore(PagesWorld& w) {
    w.Run(1.0f);
    ASSERT_TRUE(w.Click("StoreButton"));
    w.Run(0.4f);
    ASSERT_TRUE(w.Shown<UIStore>());
}

TEST(StorePage, ABoatBoughtWithCoinsSailsTheLevelAtOnceAndIsRemembered) {
    TempDir dir;
    {
        PagesWorld w({.coins = 1000, .dataDir = {}});
        OpenStore(w);
        const auto& boat = Product(1);
        ASSERT_GT(boat.price, 0);
        ASSERT_LE(boat.price, 1000);
        EXPECT_EQ(w.GetPage<UIStore>()->StateOf(boat.id), UIStore::TileState::Locked);
        ASSERT_TRUE(w.Click("StoreTile1"));
        EXPECT_EQ(w.Coins(), 1000 - boat.price);
        EXPECT_EQ(w.CountSounds("purchase"), 1);
        EXPECT_EQ(w.GetPage<UIStore>()->StateOf(boat.id), UIStore::TileState::Selected);
        w.Step();
        EXPECT_EQ(BoatTemplate(w), boat.objectTemplate) << "the level's boat changes at once";
        ASSERT_TRUE(w.Click("StoreTile1"));  // tapping the boat in use again buys nothing
        EXPECT_EQ(w.Coins(), 1000 - boat.price);
        EXPECT_EQ(w.CoinsPaid(), 0);

        ASSERT_TRUE(Platform::TemplateCore::SaveController::IsSaveRequired());
        ASSERT_TRUE(Platform::TemplateCore::SaveController::Save());
        std::filesystem::copy(w.DataDir(), dir.Path(), std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    }
    PagesWorld again({.dataDir = dir.Path()});
    EXPECT_EQ(StoreController::GetSelectedProduct(StoreTab::Boats)->id, Product(1).id);
    EXPECT_EQ(BoatTemplate(again), Product(1).objectTemplate) << "the next run starts with the bought boat";
}

TEST(StorePage, TooFewCoinsAreRefusedWithAShakeAndNeverGoBelowZero) {
    PagesWorld w({.coins = 10});
    OpenStore(w);
    const auto& boat = Product(2);
    ASSERT_GT(boat.price, 10);
    const std::string before = BoatTemplate(w);
    ASSERT_TRUE(w.Click("StoreTile2"));
    EXPECT_TRUE(w.GetPage<UIStore>()->IsShaking(boat.id)) << "a visible refusal";
    EXPECT_EQ(w.GetPage<UIStore>()->Message(), UIStore::RefusalMessage(boat.price, 10)) << "and it says why";
    EXPECT_EQ(UIStore::RefusalMessage(150, 10), "Not enough coins: 140 more needed");
    EXPECT_EQ(w.CountSounds("refused"), 1);
    EXPECT_EQ(w.Coins(), 10);
    EXPECT_EQ(w.GetPage<UIStore>()->StateOf(boat.id), UIStore::TileState::Locked);
    ASSERT_TRUE(w.Click("StoreTile2"));  // tapping on and on changes nothing
    w.Run(0.5f);
    EXPECT_FALSE(w.GetPage<UIStore>()->IsShaking(boat.id));
    w.Run(UIStore::MESSAGE_SECONDS);
    EXPECT_EQ(w.GetPage<UIStore>()->Message(), "") << "the line goes after a while";
    EXPECT_EQ(w.Coins(), 10);
    EXPECT_EQ(w.Count("currency"), 0);
    EXPECT_EQ(BoatTemplate(w), before);
    const auto refusals = w.Events("store");
    ASSERT_EQ(refusals.size(), 2u);
    EXPECT_EQ(refusals[0].value("result", ""), "refused");
}

TEST(StorePage, EveryBoatIsItsOwnDesignAndThePreviewDrawsTheBoatThatSails) {
    // The sea's art picks a boat's design by the skin nearest its template's colour, the store's
    // previews by the skin nearest the preview colour: both must name the same skin, and the six
    // boats six different ones.
    PagesWorld w;
    const Platform::Render::Palette& palette = Platform::Render::Palette::Current();
    const auto* products = StoreController::GetProducts(StoreTab::Boats);
    ASSERT_EQ(products->size(), 6u);
    std::set<int> skins;
    for (std::size_t i = 0; i < products->size(); ++i) {
        GameObject* boat = Platform::Engine::ObjectTemplates::Instantiate((*products)[i].objectTemplate);
        ASSERT_NE(boat, nullptr);
        auto* mesh = boat->GetComponentInChildren<Platform::Render::MeshRenderer>();
        ASSERT_NE(mesh, nullptr);
        const int onTheSea = palette.NearestSkin(mesh->color);
        EXPECT_EQ(palette.NearestSkin(w.GetPage<UIStore>()->PreviewColor(i)), onTheSea) << (*products)[i].name;
        skins.insert(onTheSea);
        GameObject::Destroy(boat);
    }
    EXPECT_EQ(skins.size(), 6u) << "six boats, six designs";
}

TEST(StorePage, WhileTheStoreIsOpenTheLevelTakesNoTouch) {
    PagesWorld w;
    OpenStore(w);
    w.Down(w.Level().CurrentLevel().StartPoint());
    w.Up(w.Level().CurrentLevel().StartPoint());
    EXPECT_TRUE(w.Shown<UIStore>());
    EXPECT_FALSE(w.Shown<Kestrel::UIGame>()) << "presses on the store never start the level";
}

}  // namespace
}  // namespace CoveRunTesting::Pages
