/*
 * Holds the levels and template entries and answers lookups into them. Lookups return references
 * and pointers into the vectors, so they go stale when SetLevelsList or AddMissingItems replaces
 * the contents. The active database is known by its address: neither a copy nor a move takes over
 * that role, so call Init on the object that will stay in place.
 */
#include "Game/Scripts/LevelsSystem/LevelsDatabase.h"

#include <algorithm>
#include <string>
#include <utility>

#include "Platform/Engine/Log.h"

namespace Kestrel::CoveRun {

using Platform::Engine::Log;

LevelsDatabase::LevelsDatabase(std::vector<Level> levelsList, std::vector<Kestrel::LevelItem> items)
    : levelsList(std::move(levelsList)), items(std::move(items)) {}

LevelsDatabase::~LevelsDatabase() {
    // Never leave the active reference pointing at a destroyed database.
    if (instance == this) instance = nullptr;
}

void LevelsDatabase::SetLevelsList(std::vector<Level> value) { levelsList = std::move(value); }

const Level& LevelsDatabase::GetLevelByIndex(int index) const {
    const int amount = LevelsAmount();
    if (amount <= 0) {
        // Static, so the returned reference stays valid after the call.
        static const Level emptyLevel;
        Log::Error("[LevelsDatabase]: GetLevelByIndex(" + std::to_string(index) +
                   ") on a database without levels; using an empty level.");
        return emptyLevel;
    }
    // With 5 levels, index 12 gives 2. Index -7 leaves a remainder of -2, which the branch below
    // raises to 3; -5 leaves 0 and needs no correction.
    int wrapped = index % amount;  // truncating remainder, as the saved level number expects
    if (index < 0) {
        if (wrapped < 0) wrapped += amount;
        Log::Error("[LevelsDatabase]: GetLevelByIndex(" + std::to_string(index) +
                   ") with a negative index; using level index " + std::to_string(wrapped) + ".");
    }
    return levelsList[static_cast<std::size_t>(wrapped)];
}

const Kestrel::LevelItem* LevelsDatabase::GetItem(Kestrel::Item itemType) const {
    const auto it = std::find_if(items.begin(), items.end(),
                                 [itemType](const Kestrel::LevelItem& entry) { return entry.Item() == itemType; });
    return it == items.end() ? nullptr : &*it;
}

// Works on a copy and swaps it in at the end. For example, Coin, Rock, Coin becomes Rock, Coin,
// followed by new entries for StartPoint, Character and MovingObstacle.
void LevelsDatabase::AddMissingItems() {
    std::vector<Kestrel::LevelItem> working = items;
    std::vector<Kestrel::Item> values(ALL_ITEMS.begin(), ALL_ITEMS.end());

    // From the end, so the last entry of each kind is the one kept.
    for (std::size_t i = working.size(); i-- > 0;) {
        const auto value = std::find(values.begin(), values.end(), working[i].Item());
        if (value != values.end()) {
            // Each kind is struck off when first met, so what remains after the loop is the
            // missing kinds, still in ascending order.
            values.erase(value);
        } else {
            Log::Warning("There was levelItems for same Item");
            // Erasing shifts just the entries after i, which have already been visited, so the
            // countdown skips nothing.
            working.erase(working.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    for (Kestrel::Item missing : values) working.emplace_back(missing);
    items = std::move(working);
}

}  // namespace Kestrel::CoveRun
