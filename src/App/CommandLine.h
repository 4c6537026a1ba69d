// The command line of the coverun program.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace App {

struct Options {
    bool headless = false;
    bool help = false;
    bool version = false;
    bool reset = false;                  // remove the player's save, preferences and analytics queue
    bool yes = false;                    // ... without asking
    bool realtime = false;
    bool editor = false;
    std::optional<double> seconds;       // stop after this many game seconds
    std::string journal;                 // file, "-" for stdout, "" for none
    std::string script;                  // JSON-lines input script
    std::optional<unsigned long long> seed;
    std::string dataDir;
    std::string settings;                // build settings overlay
    std::string levels;                  // levels file instead of data/levels.json
    std::optional<int> level;            // start at this level index
    int width = 540, height = 960;       // window / viewport pixels
    bool sizeGiven = false;              // --size was given (else a window fits the display)
    std::string screenshot;
    double screenshotAt = -1;            // game seconds; <0 = at the end of the run
};

struct ParseResult {
    Options options;
    std::string error;  // empty when the command line was understood
};

ParseResult ParseCommandLine(const std::vector<std::string>& args);
std::string HelpText();
// "CoveRun <version>".
std::string VersionText();

}  // namespace App
