// The remote configuration as the game reads it: the fetched document of key texts, then the
// three documents ("ad_setup", "blocking_popup", "apps") with their labels rewritten into
// typed settings. Input that is no such document is taken as the text of all three keys, so
// the fuzzer reaches the documents without having to escape them.
#include "Brio/Scripts/ConfigurationManager.h"
#include "FuzzSupport.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/World.h"
#include "Platform/Packages/RemoteConfig.h"
#include "Platform/Packages/RemoteConfigDocument.h"

using Brio::ConfigurationManager;
using Platform::Packages::RemoteConfig;
using Platform::Packages::RemoteConfigDocument;

namespace {
ConfigurationManager* g_config = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::QuietLog();
    RemoteConfig::Instance().ResetForTests();
    RemoteConfig::Instance().SetStateFile(Fuzz::Scratch().Path() / "remote_config_state.json");
    RemoteConfig::Instance().SetAddress("");
    static Platform::Engine::World world;
    g_config = Platform::Engine::GameObject::Create("ConfigurationManager")->AddComponent<ConfigurationManager>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text = Fuzz::Text(data, size);
    std::string error;
    std::optional<RemoteConfig::Values> values = RemoteConfigDocument::Parse(text, error);
    if (!values) values = RemoteConfig::Values{{"ad_setup", text}, {"blocking_popup", text}, {"apps", text}};
    RemoteConfig::Instance().SetDefaults(std::move(*values));

    // Every "ad_setup" setting reads the whole document the same way; one number and one text
    // cover that reader.
    const ConfigurationManager& c = *g_config;
    (void)c.AdsInterstitialDelayDuration();
    (void)c.OnFireDefaultAlertType();
    (void)c.BlockingConfiguration();
    (void)c.HubloGamesConfigurations();
    return 0;
}
