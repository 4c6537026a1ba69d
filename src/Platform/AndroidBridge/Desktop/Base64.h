// Standard base64 with padding (RFC 4648, section 4), as the hub's wire forms use it. Decoding
// is strict: no white space, no missing or misplaced padding, no other alphabet.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Platform::AndroidBridge::Desktop {

class Base64 {
public:
    static std::string Encode(std::string_view bytes);
    static std::optional<std::string> Decode(std::string_view text);
};

}  // namespace Platform::AndroidBridge::Desktop
