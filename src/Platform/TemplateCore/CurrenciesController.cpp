/*
 * Keeps a table that pairs each currency with a pointer to its save object, so balances live in
 * the save store and not here. The static calls find the table through the single registered
 * instance, and read 0 or do nothing when there is none. Init must run before balances are used.
 * Changes from Add, Subtract and Set meet in Change, which writes, marks the save, journals and
 * then notifies.
 */
#include "Platform/TemplateCore/CurrenciesController.h"

#include <limits>

#include "Platform/Engine/Journal.h"
#include "Platform/Engine/Log.h"
#include "Platform/Engine/SingleInstance.h"
#include "Platform/TemplateCore/SaveController.h"
#include "Platform/TemplateCore/SaveInt.h"

namespace Platform::TemplateCore {

int Currency::Amount() const { return save ? save->Value : 0; }

CurrenciesController* CurrenciesController::Instance() { return Engine::SingleInstance<CurrenciesController>::Get(); }

void CurrenciesController::Awake() { Engine::SingleInstance<CurrenciesController>::Take(this); }

void CurrenciesController::OnDestroy() {
    Engine::SingleInstance<CurrenciesController>::Release(this);
}

void CurrenciesController::Init() {
    // Taken here as well as in Awake, so the static calls find this store even if Init runs first.
    Engine::SingleInstance<CurrenciesController>::Take(this);
    // Clearing makes a repeated Init rebind instead of adding duplicates. It also invalidates
    // pointers obtained earlier from GetCurrency.
    currencies_.clear();
    // A new enumerator must be added to this list, or GetCurrency returns null for it.
    for (CurrencyType t : {CurrencyType::Coins}) {
        SaveInt& save = SaveController::GetSaveObject<SaveInt>(SaveKey(t));
        if (save.Value < 0) {
            // No play can make a balance negative; a save that says so was tampered with or broken.
            Engine::Log::Warning("[Currencies] The saved balance of " + ToString(t) + " was " + std::to_string(save.Value) +
                                 "; it starts from 0");
            save.Value = 0;
            SaveController::MarkAsSaveIsRequired();
        }
        currencies_.push_back({t, &save});
    }
    initialised_ = true;
}

Currency* CurrenciesController::GetCurrency(CurrencyType type) {
    CurrenciesController* c = Instance();
    if (!c) return nullptr;
    for (auto& cur : c->currencies_) {
        if (cur.type == type) return &cur;
    }
    return nullptr;
}

int CurrenciesController::Get(CurrencyType type) {
    const Currency* c = GetCurrency(type);
    return c ? c->Amount() : 0;
}

// The event comes last because listeners read the balance back through Get and must find the new
// value.
void CurrenciesController::Change(CurrencyType type, int newAmount, int delta) {
    Currency* c = GetCurrency(type);
    if (!c || !c->save) return;
    c->save->Value = newAmount;
    SaveController::MarkAsSaveIsRequired();
    Engine::Journal::Record("currency", {{"name", ToString(type)}, {"delta", delta}, {"balance", newAmount}});
    onCurrencyChanged.Invoke(type, delta);
}

void CurrenciesController::Add(CurrencyType type, int amount) {
    CurrenciesController* self = Instance();
    if (!self || !GetCurrency(type)) {
        Engine::Log::Error("[Currencies] Currency " + ToString(type) + " is not initialised");
        return;
    }
    // Widened before adding, since int overflow is undefined. A balance of 10 with -25 gives -15,
    // which becomes 0; the largest int plus 1 stays at the largest int.
    const long long sum = static_cast<long long>(Get(type)) + amount;
    // A balance never wraps around: it stops at the limits of its 32-bit save value.
    const long long clamped = std::min<long long>(std::max<long long>(sum, 0), std::numeric_limits<int>::max());
    self->Change(type, static_cast<int>(clamped), amount);
}

// Taking more than the balance stops at 0 without an error, so a caller that needs the full price
// must check HasAmount first.
void CurrenciesController::Subtract(CurrencyType type, int amount) { Add(type, -amount); }

void CurrenciesController::Set(CurrencyType type, int amount) {
    CurrenciesController* self = Instance();
    if (!self || !GetCurrency(type)) return;
    // The delta is worked out before the write: setting 50 over a balance of 30 reports 20.
    self->Change(type, amount, amount - Get(type));
}

}  // namespace Platform::TemplateCore
