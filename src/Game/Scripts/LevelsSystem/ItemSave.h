// One placed object of a level: which template, and where.
#pragma once

#include "Game/Scripts/LevelsSystem/Item.h"
#include "Platform/Engine/Math.h"

namespace Kestrel {

// A plain value record, copied freely between the level lists, the file reader and the file
// writer. It checks nothing itself: which kinds may stand in a level's items list is decided when
// the file is parsed.
class ItemSave {
public:
    ItemSave() = default;
    ItemSave(Kestrel::Item item, Platform::Engine::Vector3 position, Platform::Engine::Vector3 rotation,
             Platform::Engine::Vector3 scale)
        : type(item), position(position), rotation(rotation), scale(scale) {}

    Kestrel::Item Type() const { return type; }
    void SetType(Kestrel::Item value) { type = value; }
    // World units.
    Platform::Engine::Vector3 Position() const { return position; }
    void SetPosition(Platform::Engine::Vector3 value) { position = value; }
    // Euler angles in degrees.
    Platform::Engine::Vector3 Rotation() const { return rotation; }
    void SetRotation(Platform::Engine::Vector3 value) { rotation = value; }
    Platform::Engine::Vector3 Scale() const { return scale; }
    void SetScale(Platform::Engine::Vector3 value) { scale = value; }

    bool operator==(const ItemSave&) const = default;

private:
    // StartPoint is not a placed item kind, so a record left at this default in an items list is
    // refused by the file checks.
    Kestrel::Item type = Kestrel::Item::StartPoint;
    Platform::Engine::Vector3 position;
    Platform::Engine::Vector3 rotation;
    // Unit scale, since a zero vector would collapse the object. The file reader starts from this
    // value.
    Platform::Engine::Vector3 scale = Platform::Engine::Vector3::One();
};

}  // namespace Kestrel
