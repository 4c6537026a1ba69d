/*
 * Turns a document's text into a map from key to text, or refuses the whole text and gives the
 * reason in `error`.
 */
#include "Platform/Packages/RemoteConfigDocument.h"
#include "Platform/Json/JsonRecord.h"

#include <nlohmann/json.hpp>

namespace Platform::Packages {

std::optional<RemoteConfigDocument::Values> RemoteConfigDocument::Parse(std::string_view text, std::string& error) {
    // The ordered type keeps nested members as written; plain json would sort them by name and
    // change the resulting texts.
    nlohmann::ordered_json document;
    try {
        document = nlohmann::ordered_json::parse(text);
    } catch (const nlohmann::json::exception& e) {  // also a number beyond a double (out_of_range)
        error = std::string("it is not JSON (") + e.what() + ")";
        return std::nullopt;
    }
    if (!document.is_object()) {
        error = std::string("it must be a JSON object of keys, found ") + document.type_name();
        return std::nullopt;
    }
    Values values;
    for (const auto& [key, value] : document.items()) {
        if (key.empty() || value.is_null()) continue;
        // A string is taken without its JSON quotes, so "on" gives on, while 5 gives 5.
        values[key] = value.is_string() ? value.get<std::string>() : Platform::Json::DumpCompact(value);
    }
    return values;
}

}  // namespace Platform::Packages
