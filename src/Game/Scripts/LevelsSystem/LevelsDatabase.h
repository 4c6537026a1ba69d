// All levels in play order and the object template of every placeable kind. One per game;
// the active one is reached through Data().
#pragma once

#include <vector>

#include "Game/Scripts/LevelsSystem/Item.h"
#include "Game/Scripts/LevelsSystem/Level.h"
#include "Game/Scripts/LevelsSystem/LevelItem.h"

namespace Kestrel::CoveRun {

class LevelsDatabase {
public:
    // The active database, or null before one is made active. The game flow may also set it
    // directly at start. A database that is destroyed while active clears it.
    static inline LevelsDatabase* instance = nullptr;

    LevelsDatabase() = default;
    LevelsDatabase(std::vector<Level> levelsList, std::vector<Kestrel::LevelItem> items);
    LevelsDatabase(const LevelsDatabase&) = default;
    LevelsDatabase& operator=(const LevelsDatabase&) = default;
    LevelsDatabase(LevelsDatabase&&) = default;
    LevelsDatabase& operator=(LevelsDatabase&&) = default;
    ~LevelsDatabase();

    static LevelsDatabase* Data() { return instance; }
    // Makes this database the active one.
    void Init() { instance = this; }

    const std::vector<Level>& LevelsList() const { return levelsList; }
    void SetLevelsList(std::vector<Level> value);
    int LevelsAmount() const { return static_cast<int>(levelsList.size()); }
    const std::vector<Kestrel::LevelItem>& Items() const { return items; }

    // The level at `index` modulo LevelsAmount(): the saved level number grows without bound
    // while the levels repeat. Requires LevelsAmount() > 0, which the levels file loader
    // guarantees. A negative index (which the game flow never produces) is logged as an error
    // and wrapped into range; an empty database logs an error and yields an empty level.
    const Level& GetLevelByIndex(int index) const;

    // The first template entry for `itemType`, or null when there is none.
    const Kestrel::LevelItem* GetItem(Kestrel::Item itemType) const;

    // Authoring repair: drops earlier duplicates of a kind (keeping the last entry, with the
    // warning "There was levelItems for same Item" for each one dropped) and appends an entry
    // without template for every kind that has none, in ascending order of value.
    void AddMissingItems();

    bool operator==(const LevelsDatabase& other) const {
        return levelsList == other.levelsList && items == other.items;
    }

private:
    std::vector<Level> levelsList;
    std::vector<Kestrel::LevelItem> items;
};

}  // namespace Kestrel::CoveRun
