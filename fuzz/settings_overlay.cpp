// The --settings overlay file over the shipped build settings.
#include "FuzzSupport.h"
#include "Platform/Application/BuildSettings.h"

using Platform::Application::BuildSettings;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Fuzz::QuietLog();
    const Fuzz::ScratchDir& dir = Fuzz::Scratch();
    const auto file = dir.Path() / "overlay.json";
    Fuzz::WriteFile(file, data, size);
    // BuildSettings is static state that outlives one input, so it is reset before each overlay;
    // otherwise what an earlier input left behind could decide the result, and a crash might not
    // replay from its input alone.
    BuildSettings::ResetForTests();
    BuildSettings::Set("api_token", "secret");
    (void)BuildSettings::ApplyOverlay(file);
    for (const char* key : {"api_token", "remote_config_url", "hub_backend_url", "ads_sdk_settings", "package_identifier"}) {
        (void)BuildSettings::Describe(key);
        (void)BuildSettings::Has(key);
    }
    return 0;
}
