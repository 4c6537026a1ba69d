// One entry of the levels database's template table: the object template built for a kind.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "Game/Scripts/LevelsSystem/Item.h"
#include "Platform/Engine/Math.h"

namespace Kestrel {

class LevelItem {
public:
    // Editor grouping only.
    enum class Category : std::int32_t {
        StartPoint = 0,
        Character = 1,
        MovingObstacle = 2,
        Item = 3,
    };

    LevelItem() = default;
    LevelItem(Kestrel::Item item, std::string objectTemplate)
        : item(item), objectTemplate(std::move(objectTemplate)), category(CategoryOf(item)) {}
    explicit LevelItem(Kestrel::Item item) : item(item), category(CategoryOf(item)) {}
    LevelItem(Kestrel::Item item, std::string objectTemplate, Category category, Platform::Engine::Vector3 spawnPosition)
        : item(item), objectTemplate(std::move(objectTemplate)), category(category), spawnPosition(spawnPosition) {}

    Kestrel::Item Item() const { return item; }
    // Name in the engine's object-template registry; empty when the entry has no template.
    const std::string& ObjectTemplate() const { return objectTemplate; }
    Category GetCategory() const { return category; }
    // Editor placement aid, world units.
    Platform::Engine::Vector3 SpawnPosition() const { return spawnPosition; }

    // The editor group a kind belongs to.
    static constexpr Category CategoryOf(Kestrel::Item kind) {
        switch (kind) {
            case Kestrel::Item::StartPoint: return Category::StartPoint;
            case Kestrel::Item::Character: return Category::Character;
            case Kestrel::Item::MovingObstacle: return Category::MovingObstacle;
            default: return Category::Item;
        }
    }
    static std::optional<Category> CategoryFromInt(std::int32_t value) {
        if (value < 0 || value > static_cast<std::int32_t>(Category::Item)) return std::nullopt;
        return static_cast<Category>(value);
    }

    bool operator==(const LevelItem&) const = default;

private:
    Kestrel::Item item = Kestrel::Item::StartPoint;
    std::string objectTemplate;
    Category category = Category::StartPoint;
    Platform::Engine::Vector3 spawnPosition;
};

}  // namespace Kestrel
