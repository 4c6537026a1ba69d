/*
 * Turns the command line into a DevServerOptions value. Parse walks the arguments from left to
 * right, takes an option's value from the argument after it, and stops at the first mistake with a
 * message in `error`. Numbers go through ParseInt, which also checks their range, and fault texts
 * go to Fault::Parse. A repeated option overwrites the earlier value, except --fault, which adds
 * to a list. The state directory falls back to its default after the loop.
 */
#include "devserver/DevServerOptions.h"

#include <charconv>
#include <cstdlib>
#include <string_view>

namespace Devserver {

namespace {
bool ParseInt(std::string_view text, int low, int high, int& out) {
    int v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The whole text must be the number: for "80x" from_chars stops at the 'x', `end` falls short
    // and the text is refused. `out` keeps its old value on failure.
    if (ec != std::errc() || end != text.data() + text.size() || v < low || v > high) return false;
    out = v;
    return true;
}

std::nullopt_t Fail(std::string& error, const char* message) {
    error = message;
    return std::nullopt;
}
}  // namespace

const char* DevServerOptions::Usage() {
    return "usage: coverun-devserver [--port N] [--state DIR] [--tls] [--key-bits N] [--fault FAULT]...\n"
           "                         [--remote-config FILE] [--threads N] [--quiet]\n"
           "  faults: slow=MS, 500, 429, badjson, empty, drop, badsig, random=SEED (a seeded mix of slow,\n"
           "          500, 429 and drop, half of the requests untouched); add @/path to limit one to a path\n";
}

std::filesystem::path DevServerOptions::DefaultStateDir() {
    // A relative XDG_DATA_HOME is passed over, and HOME is tried next.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') return std::filesystem::path(xdg) / "coverun-devserver";
    if (const char* home = std::getenv("HOME"); home && home[0]) return std::filesystem::path(home) / ".local/share/coverun-devserver";
    return std::filesystem::current_path() / "devserver-state";
}

std::optional<DevServerOptions> DevServerOptions::Parse(int argc, const char* const* argv, std::string& error, bool& help) {
    DevServerOptions o;
    help = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        auto value = [&](std::string_view& out) {
            if (i + 1 >= argc) {
                error = std::string(arg) + " needs a value";
                return false;
            }
            // Moves the loop past the value so that it isn't read as an option. The value is taken
            // as it stands: "--state --tls" names a directory "--tls".
            out = argv[++i];
            return true;
        };
        std::string_view v;
        if (arg == "--help" || arg == "-h") {
            help = true;
            // Returns before the default state directory is filled in, so a caller must look at
            // `help` before using the options.
            return o;
        } else if (arg == "--port") {
            if (!value(v)) return std::nullopt;
            if (!ParseInt(v, 0, 65535, o.port)) return Fail(error, "--port needs a number 0..65535");
        } else if (arg == "--state") {
            if (!value(v)) return std::nullopt;
            o.stateDir = std::string(v);
        } else if (arg == "--tls") {
            o.tls = true;
        } else if (arg == "--key-bits") {
            if (!value(v)) return std::nullopt;
            if (!ParseInt(v, 2048, 16384, o.keyBits)) return Fail(error, "--key-bits needs a number 2048..16384");
        } else if (arg == "--fault") {
            if (!value(v)) return std::nullopt;
            auto fault = Fault::Parse(v, error);
            // Fault::Parse has already set `error`.
            if (!fault) return std::nullopt;
            o.faults.push_back(*fault);
        } else if (arg == "--remote-config") {
            if (!value(v)) return std::nullopt;
            o.remoteConfigFile = std::string(v);
        } else if (arg == "--threads") {
            if (!value(v)) return std::nullopt;
            if (!ParseInt(v, 1, 1024, o.threads)) return Fail(error, "--threads needs a number 1..1024");
        } else if (arg == "--quiet") {
            o.quiet = true;
        } else {
            error = "unknown option " + std::string(arg);
            return std::nullopt;
        }
    }
    if (o.stateDir.empty()) o.stateDir = DefaultStateDir();
    return o;
}

}  // namespace Devserver
