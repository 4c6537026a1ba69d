/*
 * Keeps which products a player owns and which one is in use per tab, as two integers per tab in
 * the save store, and checks them against the catalogue held in memory. Init reconciles the two
 * sides, so the catalogue has to be set before it runs. After that the static calls find the
 * current instance, look up the tab and read or change those integers. Buying sets an ownership
 * bit, and selecting requires that bit. Both mark the store for saving but leave the writing to
 * whoever calls Save.
 */
#include "Platform/TemplateCore/StoreController.h"

#include "Platform/Engine/Journal.h"
#include "Platform/Engine/Log.h"
#include "Platform/Engine/SingleInstance.h"
#include "Platform/TemplateCore/CurrenciesController.h"
#include "Platform/TemplateCore/SaveController.h"
#include "Platform/TemplateCore/SaveInt.h"
#include "Platform/TemplateCore/UIController.h"
#include "Platform/TemplateCore/UIStore.h"

namespace Platform::TemplateCore {

// The text becomes part of the save keys, as in "store:selected:Boats", so changing a returned
// name leaves the values stored under the old key unread. A tab without a case gets its number,
// for example "Tab3".
std::string ToString(StoreTab tab) {
    switch (tab) {
        case StoreTab::Boats: return "Boats";
    }
    return "Tab" + std::to_string(static_cast<int>(tab));
}

StoreController* StoreController::Instance() { return Engine::SingleInstance<StoreController>::Get(); }

void StoreController::Awake() { Engine::SingleInstance<StoreController>::Take(this); }

void StoreController::OnDestroy() {
    Engine::SingleInstance<StoreController>::Release(this);
}

// The pointer leads into tabs_ and goes stale when SetTabs replaces the catalogue.
StoreTabData* StoreController::Tab(StoreTab tab) {
    for (auto& t : tabs_) {
        if (t.tab == tab) return &t;
    }
    return nullptr;
}

SaveInt& StoreController::SelectedSave(StoreTab tab) {
    return SaveController::GetSaveObject<SaveInt>("store:selected:" + ToString(tab));
}

// Unlocked products as a bit set of product ids 0..30.
SaveInt& StoreController::UnlockedSave(StoreTab tab) {
    // With products 0 and 2 unlocked the value is 1 + 4 = 5.
    return SaveController::GetSaveObject<SaveInt>("store:unlocked:" + ToString(tab));
}

void StoreController::Init() {
    // Must come first: IsUnlocked below is static and reaches this object through Instance().
    Engine::SingleInstance<StoreController>::Take(this);
    for (auto& t : tabs_) {
        if (t.products.empty()) continue;
        SaveInt& unlocked = UnlockedSave(t.tab);
        for (const auto& p : t.products) {
            // OR-ing keeps the bits of products already bought. Bit 31 is the sign bit of the
            // int32_t value, so ids stop at 30 and others are passed over. This loop has to finish
            // before the selection is checked, since a default product counts as available only
            // once its bit is set.
            if (p.unlockedByDefault && p.id >= 0 && p.id < 31) unlocked.Value |= (1 << p.id);
        }
        SaveInt& selected = SelectedSave(t.tab);
        bool known = false;
        for (const auto& p : t.products) known = known || (p.id == selected.Value && IsUnlocked(t.tab, p.id));
        if (!known) {
            // A new player's save holds 0, so falling back from 0 is normal and stays silent.
            if (selected.Value != 0) Engine::Log::Warning("[Store] Saved product " + std::to_string(selected.Value) + " of tab " + ToString(t.tab) + " is not available; using the first one");
            selected.Value = t.products.front().id;
        }
    }
}

// Ownership is not checked here, only that the saved id is in the catalogue; otherwise the first
// product is returned. Null means no controller, an unknown tab or an empty one. The pointer is
// into the catalogue, so it must not be kept across SetTabs.
const StoreProduct* StoreController::GetSelectedProduct(StoreTab tab) {
    StoreController* s = Instance();
    if (!s) return nullptr;
    StoreTabData* t = s->Tab(tab);
    if (!t || t->products.empty()) return nullptr;
    const int id = s->SelectedSave(tab).Value;
    for (const auto& p : t->products) {
        if (p.id == id) return &p;
    }
    return &t->products.front();
}

std::string StoreController::GetSelectedPrefab(StoreTab tab) {
    const StoreProduct* p = GetSelectedProduct(tab);
    return p ? p->objectTemplate : std::string();
}

const std::vector<StoreProduct>* StoreController::GetProducts(StoreTab tab) {
    StoreController* s = Instance();
    StoreTabData* t = s ? s->Tab(tab) : nullptr;
    return t ? &t->products : nullptr;
}

bool StoreController::IsUnlocked(StoreTab tab, int productId) {
    StoreController* s = Instance();
    // The range test also keeps the shift below defined. For a stored 5, id 2 gives 5 & 4 = 4,
    // unlocked, while id 1 gives 5 & 2 = 0, locked.
    if (!s || productId < 0 || productId >= 31) return false;
    return (s->UnlockedSave(tab).Value & (1 << productId)) != 0;
}

bool StoreController::TryUnlock(StoreTab tab, int productId) {
    StoreController* s = Instance();
    if (!s) return false;
    // Owned products return before any price is looked at, so a repeated call doesn't charge
    // twice.
    if (IsUnlocked(tab, productId)) return true;
    StoreTabData* t = s->Tab(tab);
    // IsUnlocked also answers false for an id out of range, so the range is tested again before
    // the shift further down.
    if (!t || productId < 0 || productId >= 31) return false;
    for (const auto& p : t->products) {
        if (p.id != productId) continue;
        if (p.price < 0) {
            // A negative price would pay the player for buying; the catalogue is wrong.
            Engine::Log::Error("[Store] Product " + p.name + " has a negative price and cannot be bought");
            return false;
        }
        if (!CurrenciesController::HasAmount(CurrencyType::Coins, p.price)) return false;
        CurrenciesController::Subtract(CurrencyType::Coins, p.price);
        s->UnlockedSave(tab).Value |= (1 << productId);
        SaveController::MarkAsSaveIsRequired();
        return true;
    }
    return false;
}

bool StoreController::SelectProduct(StoreTab tab, int productId) {
    StoreController* s = Instance();
    if (!s || !IsUnlocked(tab, productId)) return false;
    StoreTabData* t = s->Tab(tab);
    if (!t) return false;
    for (const auto& p : t->products) {
        // An id whose bit is set but which has left the catalogue matches nothing, so the call
        // returns false and the old selection stays.
        if (p.id != productId) continue;
        s->SelectedSave(tab).Value = productId;
        SaveController::MarkAsSaveIsRequired();
        Engine::Journal::Record("store", {{"tab", ToString(tab)}, {"product", p.name}, {"result", "selected"}});
        // Raised after the new id is stored, so a listener calling GetSelectedProduct already gets
        // this product. Selecting the current product again raises it again.
        s->productSelected.Invoke(tab, p);
        return true;
    }
    return false;
}

void StoreController::Open() { UIController::ShowPage<UIStore>(); }

bool StoreController::IsStoreOpened() {
    UIStore* page = UIController::GetPage<UIStore>();
    return page && page->IsPageDisplayed();
}

}  // namespace Platform::TemplateCore
