// The kinds of object a level can place. The values are stored in level files: never renumber.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace Kestrel {

enum class Item : std::int32_t {
    StartPoint = 0,
    Character = 1,
    Coin = 3,
    MovingObstacle = 5,
    Rock = 50,
};

// Every value, in ascending numeric order.
inline constexpr std::array<Item, 5> ALL_ITEMS = {Item::StartPoint, Item::Character, Item::Coin,
                                                  Item::MovingObstacle, Item::Rock};

// The value's name ("Coin", "Rock"), which also names the pool of a placed item kind; the
// number as text for a value the enumeration does not know.
inline std::string ToString(Item item) {
    switch (item) {
        case Item::StartPoint: return "StartPoint";
        case Item::Character: return "Character";
        case Item::Coin: return "Coin";
        case Item::MovingObstacle: return "MovingObstacle";
        case Item::Rock: return "Rock";
    }
    return std::to_string(static_cast<std::int32_t>(item));
}

// The kind stored as `value`, or none for a number that is no kind.
inline std::optional<Item> ItemFromInt(std::int32_t value) {
    for (Item item : ALL_ITEMS) {
        if (static_cast<std::int32_t>(item) == value) return item;
    }
    return std::nullopt;
}

// StartPoint, Character and MovingObstacle have pools and records of their own; every other
// kind is a placed item with a pool built from the database's template table.
inline constexpr bool IsPlacedItemKind(Item item) {
    return item != Item::StartPoint && item != Item::Character && item != Item::MovingObstacle;
}

}  // namespace Kestrel
