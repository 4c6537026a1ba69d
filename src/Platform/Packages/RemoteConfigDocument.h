// The remote-configuration document: one JSON object whose members are the keys and whose
// values are the keys' texts. A string value is the text itself; an object or array value is
// taken as its compact JSON text in the order written (so authors may write nested documents
// instead of escaped strings); numbers and booleans as their JSON text; null means "no value".
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace Platform::Packages {

class RemoteConfigDocument {
public:
    using Values = std::map<std::string, std::string, std::less<>>;

    // The values, or none with `error` saying why the text is not such a document.
    static std::optional<Values> Parse(std::string_view text, std::string& error);
};

}  // namespace Platform::Packages
