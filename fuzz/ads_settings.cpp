// The test ads SDK's settings file.
#include "FuzzSupport.h"
#include "Platform/Packages/AdsSettings.h"

using Platform::Packages::AdsSettings;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Fuzz::QuietLog();
    const auto file = Fuzz::Scratch().Path() / "ads_sdk.json";
    Fuzz::WriteFile(file, data, size);
    // The loaded settings go unchecked, so an input fails here only by crashing, hanging or
    // letting an exception out of the loader.
    const AdsSettings settings = AdsSettings::Load(file);
    (void)settings;
    return 0;
}
