// Level editing: marks a scene object as a placed item of one kind, to be saved into the
// level's items list.
#pragma once

#include "Game/Scripts/LevelsSystem/Item.h"
#include "Platform/Engine/Component.h"

namespace Kestrel {

class SavableItem : public Platform::Engine::Component {
public:
    Kestrel::Item item = Kestrel::Item::Coin;

    Kestrel::Item Item() const { return item; }

    std::string TypeName() const override { return "Kestrel::SavableItem"; }
};

}  // namespace Kestrel
