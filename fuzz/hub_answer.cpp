// An answer of the hub backend as the game reads it: the outer JSON, then its "data" through
// the hub plug-in's verification (a signed payload under the build's server key).
#include <cstdlib>

#include "Brio/Scripts/HubloDataManager.h"
#include "FuzzSupport.h"
#include "Platform/AndroidBridge/Desktop/DesktopJavaRuntime.h"
#include "Platform/AndroidBridge/Desktop/HubCipher.h"
#include "Platform/Application/BuildSettings.h"
#include "Platform/Application/Paths.h"

using Brio::HubloDataManager;
using Platform::AndroidBridge::Desktop::HubCipher;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::QuietLog();
    Platform::Application::Paths::SetDataDir(Fuzz::Scratch().Path());
    Platform::AndroidBridge::Desktop::DesktopJavaRuntime::Instance().RestoreBuildClasses();
    Platform::Application::BuildSettings::Set("server_public_key", Fuzz::ServerKeys().publicKeyPem);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text = Fuzz::Text(data, size);
    const HubloDataManager::BackendAnswer answer = HubloDataManager::ReadBackendAnswer(text);
    if (!answer.failure.empty() && answer.value) std::abort();  // a failed answer hands the caller nothing
    // The same text as the "data" itself, so the verification sees it without JSON around it.
    (void)HubloDataManager::GetDecryptedData(text, Fuzz::ServerKeys().publicKeyPem);
    return 0;
}
