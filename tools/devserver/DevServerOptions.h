// The command line of coverun-devserver:
//   --port N            listen on 127.0.0.1:N (0 picks a free port; default 8787)
//   --state DIR         keys, secrets, certificate, records and the settings overlay
//                       (default $XDG_DATA_HOME/coverun-devserver, else ~/.local/share/...)
//   --tls               serve https with a self-signed certificate (its CA file goes to the game)
//   --key-bits N        size of newly made RSA keys (default 8192; tests use 2048)
//   --fault FAULT        inject a fault, repeatable: slow=MS, 500, 429, badjson, empty, drop,
//                       badsig [@/path]
//   --remote-config F   serve these remote-configuration documents instead of the built-in ones
//   --threads N         warm worker threads (default 64); more start while connections need
//                       them (one per open connection, idle ones too, up to 4096)
//   --quiet             print nothing (errors still go to stderr)
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "devserver/FaultPlan.h"

namespace Devserver {

struct DevServerOptions {
    int port = 8787;
    std::filesystem::path stateDir;
    bool tls = false;
    int keyBits = 8192;
    std::vector<Fault> faults;
    std::filesystem::path remoteConfigFile;
    int threads = 64;
    bool quiet = false;

    static std::filesystem::path DefaultStateDir();
    // Empty optional with `error` set for a bad command line; `help` is set for --help.
    static std::optional<DevServerOptions> Parse(int argc, const char* const* argv, std::string& error, bool& help);
    static const char* Usage();
};

}  // namespace Devserver
