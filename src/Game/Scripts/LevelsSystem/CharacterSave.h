// One swimmer of a level.
#pragma once

#include <cstdint>

#include "Game/Scripts/LevelsSystem/ItemSave.h"

namespace Kestrel {

class CharacterSave {
public:
    CharacterSave() = default;
    // The authoring tool hands over whole shares as integers; they are kept as floats.
    CharacterSave(const Kestrel::ItemSave& itemSave, std::int32_t waitingLevel)
        : itemSave(itemSave), waitingPercentage(static_cast<float>(waitingLevel)) {}
    // A fractional share would be truncated by the integer constructor: set it explicitly.
    CharacterSave(const Kestrel::ItemSave& itemSave, float waitingLevel) = delete;

    // Placement; only the position is used when the level is built.
    const Kestrel::ItemSave& ItemSave() const { return itemSave; }
    void SetItemSave(const Kestrel::ItemSave& value) { itemSave = value; }
    // Share of the level's maxWaitingDuration (1 = all of it); also the timer bar's start fill.
    float WaitingPercentage() const { return waitingPercentage; }
    void SetWaitingPercentage(float value) { waitingPercentage = value; }

    bool operator==(const CharacterSave&) const = default;

private:
    Kestrel::ItemSave itemSave;
    float waitingPercentage = 0.0f;
};

}  // namespace Kestrel
