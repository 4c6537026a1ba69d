// Physics layers by name. An object's layer is an index 0..31 (GameObject::Layer); a mask selects
// layers with bit (1 << layer). A few layers are built in; the game names its own (for example
// "Touch", "Boat", "StartPoint") once at start-up.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace Platform::Physics {

struct LayerMask {
    static constexpr int LAYER_COUNT = 32;

    int value = 0;

    constexpr LayerMask() = default;
    constexpr LayerMask(int mask) : value(mask) {}
    constexpr operator int() const { return value; }

    // Whether `layer` is selected; layers outside 0..31 never are.
    constexpr bool Contains(int layer) const { return layer >= 0 && layer < LAYER_COUNT && (value & Bit(layer)) != 0; }
    static constexpr int Bit(int layer) {
        return layer >= 0 && layer < LAYER_COUNT ? static_cast<int>(1u << static_cast<unsigned>(layer)) : 0;
    }

    // Mask of the named layers; an unknown name adds nothing and is logged.
    static int GetMask(std::initializer_list<std::string_view> names);
    // Index of the named layer, or -1.
    static int NameToLayer(std::string_view name);
    // Name of a layer, or "" for an unnamed or out-of-range index.
    static std::string LayerToName(int layer);
    // Names a user layer. Refused (logged, false) for built-in layers, indices outside 0..31,
    // an empty name, or a name that another layer already has.
    static bool SetLayerName(int layer, std::string name);
};

}  // namespace Platform::Physics
