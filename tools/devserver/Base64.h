// Standard base64 with padding (RFC 4648 section 4), strict on decoding: the wire forms of the
// hub backend use exactly this alphabet, and anything else is a malformed request.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Devserver {

class Base64 {
public:
    static std::string Encode(std::string_view bytes);
    // Empty optional when `text` is not canonical padded base64 (wrong length, a character
    // outside the alphabet, padding in the middle, white space).
    static std::optional<std::string> Decode(std::string_view text);
};

}  // namespace Devserver
