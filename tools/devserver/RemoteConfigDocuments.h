// The remote-configuration documents the server hands out at GET /remote-config: one JSON
// object of key to text, each text itself a JSON document written with the human labels the
// authors use ("Inter interval", ...):
//   {"ad_setup": "{...}", "blocking_popup": "{...}", "apps": "[...]"}
// Built-in documents suit a demo; `--remote-config FILE` replaces them with a file of the same
// form, whose values may also be JSON objects or arrays (they are written out as text).
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

namespace Devserver {

class RemoteConfigDocuments {
public:
    // The built-in documents; icon addresses point at `baseUrl` + "/icons/<bundle>.png".
    static nlohmann::ordered_json Defaults(const std::string& baseUrl);
    // The documents of `file`, or null with `error` set.
    static nlohmann::ordered_json Load(const std::filesystem::path& file, std::string& error);
};

}  // namespace Devserver
