// The skins store: products grouped in tabs, each product an object template; one selected
// product per tab, kept in the save store. Selecting raises the product-selected event.
#pragma once

#include <string>
#include <vector>

#include "Platform/Engine/Component.h"
#include "Platform/Engine/Event.h"

namespace Platform::TemplateCore {

class SaveInt;

enum class StoreTab : int { Boats = 0 };

std::string ToString(StoreTab tab);

struct StoreProduct {
    int id = 0;
    std::string name;            // shown to the player
    std::string objectTemplate;  // built when the product is in use
    int price = 0;               // in Coins; 0 = free
    bool unlockedByDefault = false;
};

struct StoreTabData {
    StoreTab tab = StoreTab::Boats;
    std::vector<StoreProduct> products;
};

class StoreController : public Engine::Component {
public:
    static StoreController* Instance();

    // The catalogue comes from the scene data; call before Init().
    void SetTabs(std::vector<StoreTabData> tabs) { tabs_ = std::move(tabs); }
    // Binds the saved selections and unlocks; an unknown saved product falls back to the first.
    void Init();

    static const StoreProduct* GetSelectedProduct(StoreTab tab);
    // The object template of the selected product of `tab` ("" if the tab is empty).
    static std::string GetSelectedPrefab(StoreTab tab);
    static const std::vector<StoreProduct>* GetProducts(StoreTab tab);
    static bool IsUnlocked(StoreTab tab, int productId);
    // Unlocks by paying its price in Coins when affordable; true if it is now unlocked.
    static bool TryUnlock(StoreTab tab, int productId);
    // Selects an unlocked product; raises productSelected. False for a locked or unknown one.
    static bool SelectProduct(StoreTab tab, int productId);
    // Shows the store's page.
    static void Open();
    static bool IsStoreOpened();

    // (tab, product)
    Engine::Event<StoreTab, const StoreProduct&> productSelected;

    void Awake() override;
    void OnDestroy() override;

private:
    StoreTabData* Tab(StoreTab tab);
    SaveInt& SelectedSave(StoreTab tab);
    SaveInt& UnlockedSave(StoreTab tab);

    std::vector<StoreTabData> tabs_;
};

}  // namespace Platform::TemplateCore
