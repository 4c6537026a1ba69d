/*
 * Keeps one table of 32 layer names for the whole process and translates between names, indices
 * and bit masks. GetMask resolves each name through NameToLayer and ORs the bits together.
 * SetLayerName writes to the same table after its checks; since it refuses a name held by another
 * layer, NameToLayer can stop at the first match. An empty entry stands for an unnamed layer.
 */
#include "Platform/Physics/LayerMask.h"

#include <array>

#include "Platform/Engine/Log.h"

namespace Platform::Physics {

namespace {

using Engine::Log;

struct LayerTable {
    std::array<std::string, LayerMask::LAYER_COUNT> names;
    LayerTable() {
        names[0] = "Default";
        names[1] = "TransparentFX";
        // Index 3 stays empty and is not in IsBuiltIn, so SetLayerName can name it.
        names[2] = "Ignore Raycast";
        names[4] = "Water";
        names[5] = "UI";
    }
};

LayerTable& Table() {
    static LayerTable table;
    return table;
}

bool IsBuiltIn(int layer) { return layer == 0 || layer == 1 || layer == 2 || layer == 4 || layer == 5; }

}  // namespace

int LayerMask::GetMask(std::initializer_list<std::string_view> names) {
    int mask = 0;
    for (std::string_view name : names) {
        const int layer = NameToLayer(name);
        if (layer < 0) {
            Log::Warning("LayerMask: no layer is named \"" + std::string(name) + "\"");
            continue;
        }
        // "Water" and "UI" give 16 | 32 = 48.
        mask |= Bit(layer);
    }
    return mask;
}

int LayerMask::NameToLayer(std::string_view name) {
    // Without this check an empty name would match the first unnamed layer.
    if (name.empty()) return -1;
    const auto& names = Table().names;
    for (int i = 0; i < LAYER_COUNT; ++i) {
        if (names[static_cast<std::size_t>(i)] == name) return i;
    }
    return -1;
}

std::string LayerMask::LayerToName(int layer) {
    if (layer < 0 || layer >= LAYER_COUNT) return {};
    return Table().names[static_cast<std::size_t>(layer)];
}

bool LayerMask::SetLayerName(int layer, std::string name) {
    if (layer < 0 || layer >= LAYER_COUNT) {
        Log::Error("LayerMask: layer " + std::to_string(layer) + " is outside 0..31");
        return false;
    }
    if (IsBuiltIn(layer)) {
        Log::Error("LayerMask: layer " + std::to_string(layer) + " is built in and keeps its name \"" +
                   LayerToName(layer) + "\"");
        return false;
    }
    if (name.empty()) {
        Log::Error("LayerMask: a layer name cannot be empty");
        return false;
    }
    const int existing = NameToLayer(name);
    // Giving a layer the name it already has is allowed.
    if (existing >= 0 && existing != layer) {
        Log::Error("LayerMask: \"" + name + "\" already names layer " + std::to_string(existing));
        return false;
    }
    Table().names[static_cast<std::size_t>(layer)] = std::move(name);
    return true;
}

}  // namespace Platform::Physics
