// The currencies store: balances kept in the save store under "currency:" and the currency's
// number. Adding marks the save as needed and raises the change event.
#pragma once

#include <vector>

#include "Platform/Engine/Component.h"
#include "Platform/Engine/Event.h"
#include "Platform/TemplateCore/CurrencyType.h"

namespace Platform::TemplateCore {

class SaveInt;

struct Currency {
    CurrencyType type = CurrencyType::Coins;
    SaveInt* save = nullptr;  // owned by the save store
    int Amount() const;
};

class CurrenciesController : public Engine::Component {
public:
    static CurrenciesController* Instance();

    // Binds every currency to its save object. Safe to call again (rebinds).
    void Init();
    bool IsInitialised() const { return initialised_; }

    static int Get(CurrencyType type);
    static bool HasAmount(CurrencyType type, int amount) { return Get(type) >= amount; }
    static void Add(CurrencyType type, int amount);
    static void Subtract(CurrencyType type, int amount);
    static void Set(CurrencyType type, int amount);
    static Currency* GetCurrency(CurrencyType type);

    static std::string SaveKey(CurrencyType type) { return "currency:" + std::to_string(static_cast<int>(type)); }

    // (currency, change in amount)
    Engine::Event<CurrencyType, int> onCurrencyChanged;

    void Awake() override;
    void OnDestroy() override;

private:
    void Change(CurrencyType type, int newAmount, int delta);

    std::vector<Currency> currencies_;
    bool initialised_ = false;
};

}  // namespace Platform::TemplateCore
