// A report to the hub backend as the devserver receives it: the outer body, the encrypted
// "data" opened with the server's key, and the inner record of each endpoint.
#include <cstdlib>

#include "FuzzSupport.h"
#include "Platform/AndroidBridge/Desktop/HubCipher.h"
#include "devserver/BackendValidator.h"

using Devserver::BackendEndpoint;
using Devserver::BackendValidator;
using Platform::AndroidBridge::Desktop::HubCipher;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Fuzz::QuietLog();
    const std::string text = Fuzz::Text(data, size);
    std::string user, envelope;
    if (BackendValidator::CheckOuter(text, user, envelope).empty()) (void)HubCipher::Decrypt(envelope, Fuzz::ServerKeys().privateKeyPem);
    (void)HubCipher::Decrypt(text, Fuzz::ServerKeys().privateKeyPem);
    // The decrypted record is the client's text: every endpoint's checks see the input as one.
    for (BackendEndpoint e : {BackendEndpoint::HallOfFame, BackendEndpoint::AdReward, BackendEndpoint::AdsRevenue}) {
        nlohmann::ordered_json record;
        (void)BackendValidator::CheckInner(e, text, user, record);
    }
    return 0;
}
