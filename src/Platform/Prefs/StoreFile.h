// Loading one of the player's JSON stores (prefs, save) so that a bad file never costs data:
// a file that cannot be read or understood is reported in one log line and set aside, and the
// caller starts from its defaults.
#pragma once

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace Platform::Prefs {

enum class StoreLoadStatus {
    Loaded,      // the document was accepted
    Missing,     // no file yet: a new player
    SetAside,    // the file was bad and now sits beside it under a ".corrupt-..." name
    Unreadable,  // the file was bad and could not be moved: it must not be overwritten
};

class StoreFile {
public:
    // Checks a parsed document and takes its values; returns the problem, or "" when accepted.
    // It should take nothing unless it accepts the whole document.
    using Accept = std::function<std::string(const nlohmann::json& document)>;

    // Also clears temporary files that a killed writer left for `path`. `logPrefix` starts the
    // error line ("[Prefs]:").
    static StoreLoadStatus Load(const std::filesystem::path& path, std::string_view logPrefix, const Accept& accept);
};

}  // namespace Platform::Prefs
