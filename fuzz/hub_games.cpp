// The hub's game list on both sides: the maker's list as the hub app imports it (the only
// exception it may raise is its own refusal), and the text "getAllGames" hands the game: read,
// written and read again.
#include <cstdlib>

#include "Brio/Scripts/HubloGamesConfigurationsArrayWrapper.h"
#include "FuzzSupport.h"
#include "Platform/AndroidBridge/Desktop/HubStore.h"
#include "Platform/AndroidBridge/Desktop/HubStoreError.h"

using Brio::HubloGamesConfigurationsArrayWrapper;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Fuzz::QuietLog();
    const std::string text = Fuzz::Text(data, size);
    try {
        (void)Platform::AndroidBridge::Desktop::HubStore::ParseGameList(text);
    } catch (const Platform::AndroidBridge::Desktop::HubStoreError&) {
    }
    Platform::Json::Report report;
    std::string error;
    const auto list = HubloGamesConfigurationsArrayWrapper::FromListText(text, report, error);
    if (!list || !list->configurations) return 0;
    const Platform::Json::Value written = list->ToJson();
    const auto member = written.find("configurations");
    if (member == written.end()) return 0;
    Platform::Json::Report againReport;
    const auto again = HubloGamesConfigurationsArrayWrapper::FromListText(member->dump(), againReport, error);
    if (!again || !again->configurations || again->configurations->size() != list->configurations->size()) std::abort();
    return 0;
}
