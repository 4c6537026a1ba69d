#pragma once

#include <string>

namespace Platform::TemplateCore {

// Currencies of the game; the number is part of the save key ("currency:0") and must not change.
enum class CurrencyType : int { Coins = 0 };

inline std::string ToString(CurrencyType t) {
    switch (t) {
        case CurrencyType::Coins: return "Coins";
    }
    return "Currency" + std::to_string(static_cast<int>(t));
}

}  // namespace Platform::TemplateCore
