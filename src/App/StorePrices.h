// The skins store's prices, kept as data beside the levels (data/store_prices.json) so the
// economy is tuned with the coins the levels pay, not in code:
//
//   {"Boats": {"Boat": 0, "BoatRed": 14, ...}}   object template -> price in coins
//
// A missing, unreadable or malformed file, or a price that is not a whole number from 0 to
// 1,000,000, is logged and the built-in price of that boat stays.
#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace App {

class StorePrices {
public:
    static constexpr const char* FILE_NAME = "store_prices.json";

    // Prices of the Boats tab by object template, as read from `file` (default: the shipped one).
    static std::map<std::string, int> Boats();
    static std::map<std::string, int> Boats(const std::filesystem::path& file);
};

}  // namespace App
