/*
 * Reads a JSON table of boat prices into a map, keeping the entries that pass the checks. The map
 * carries no defaults: a boat absent from it has no usable price in the file, and an empty map can
 * mean a failed read as well as an empty table.
 */
#include "App/StorePrices.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "Platform/Application/Paths.h"
#include "Platform/Engine/Log.h"

namespace App {

namespace {
constexpr long long MAX_PRICE = 1000000;
}

std::map<std::string, int> StorePrices::Boats() { return Boats(Platform::Application::Paths::AssetsDir() / FILE_NAME); }

std::map<std::string, int> StorePrices::Boats(const std::filesystem::path& file) {
    std::map<std::string, int> prices;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        Platform::Engine::Log::Warning("[Store] " + file.string() + " cannot be read; the boats keep their built-in prices");
        return prices;
    }
    std::stringstream text;
    text << in.rdbuf();
    // The last argument turns exceptions off, so malformed text yields a discarded value, tested
    // before any lookup.
    const nlohmann::json doc = nlohmann::json::parse(text.str(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("Boats") || !doc["Boats"].is_object()) {
        Platform::Engine::Log::Warning("[Store] " + file.string() + " holds no \"Boats\" object of prices; the boats keep their built-in prices");
        return prices;
    }
    for (const auto& [name, value] : doc["Boats"].items()) {
        // The type goes first because get would cut 2.5 to 2. Comparing as long long refuses
        // 4294967310, which a cast to int would turn into 14.
        if (!value.is_number_integer() || value.get<long long>() < 0 || value.get<long long>() > MAX_PRICE) {
            Platform::Engine::Log::Warning("[Store] " + file.string() + ": the price of " + name + " must be a whole number from 0 to " +
                                           std::to_string(MAX_PRICE) + "; it keeps its built-in price");
            continue;
        }
        prices[name] = static_cast<int>(value.get<long long>());
    }
    return prices;
}

}  // namespace App
