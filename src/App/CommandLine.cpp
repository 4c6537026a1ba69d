/*
 * Turns the argument list into an Options value or a single error text, and supplies the help and
 * version texts. ParseCommandLine walks the arguments once from left to right and stops at the
 * first error; numbers go through ParseDouble or ParseInt, which accept a text only when the whole
 * of it is a number. Rules between two options are checked after the walk, so their order on the
 * command line does not matter. Options read before an error stay in the result, so a caller must
 * look at the error first.
 */
#include "App/CommandLine.h"

#include <charconv>
#include <cmath>

namespace App {

namespace {

// std::stod throws on text without a number and on overflow, which the catch turns into false. It
// also stops quietly at trailing text: "1.5s" gives 1.5 with 3 of 4 characters used, so the length
// check refuses it. "inf" and "nan" do convert and are refused by isfinite. The value may have
// been written even when the result is false.
bool ParseDouble(const std::string& s, double& out) {
    try {
        std::size_t used = 0;
        out = std::stod(s, &used);
        return used == s.size() && std::isfinite(out);
    } catch (...) {
        return false;
    }
}

// std::from_chars skips no spaces and takes no leading "+", and with an unsigned T it takes no "-"
// either. "12x" stores 12 but stops before the "x", so the end check returns false; the value
// counts only when the result is true.
template <class T>
bool ParseInt(const std::string& s, T& out) {
    const char* end = s.data() + s.size();
    auto [ptr, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && ptr == end;
}

}  // namespace

#ifndef COVERUN_VERSION
// A build that defines this itself must give a quoted string, since VersionText appends it to a
// std::string.
#define COVERUN_VERSION "unknown"
#endif

std::string VersionText() { return std::string("CoveRun ") + COVERUN_VERSION; }

// Nothing ties this text to the parser: an option or default changed in ParseCommandLine or
// Options must be changed here by hand as well, such as the 540x960 headless size.
std::string HelpText() {
    return R"(Usage: coverun [options]

Draw a route from the start point with the mouse or a finger; the boat sails it, saves the
swimmers before their timers run out, picks the coins and must dodge rocks and boats.

Options:
  --help                 show this text and exit
  --version              show the game's name and version and exit
  --reset                remove the player's save, preferences and analytics queue (in
                         --data-dir when given) after asking; the hub's data stays
  --yes                  ... without asking (for scripts)
  --size WxH             window (or headless viewport) size in pixels; headless default
                         540x960, a window's default is the largest 9:16 window that fits
                         the screen, then the size and place it was left at
  --data-dir DIR         keep the player's files (save, preferences, hub store, analytics
                         queue, log) in DIR instead of $XDG_DATA_HOME/coverun
  --settings FILE        overlay these build settings (JSON) over data/build_settings.json
  --levels FILE          play the levels of FILE instead of data/levels.json
  --level N              start at level index N (0 is the first level)
  --seed N               seed for every random choice (default: from the clock)
  --screenshot FILE      write a PNG of the screen (also with a window)
  --at T                 ... taken at T game seconds (default: at the end of the run)
  --editor               open the level editor on the levels file (--levels FILE, which
                         need not exist yet) at level --level N; needs a window

Headless mode (automation and QA):
  --headless             run without window or audio on a fixed 1/60 s step, as fast as
                         the machine allows; without --seconds or a script that quits, it
                         runs until stopped (Ctrl-C or SIGTERM saves and ends it)
  --seconds N            stop after N seconds of game time
  --script FILE          JSON lines of input, each with a time "t" in seconds:
                           {"t":3.0,"tap":[x,y]}            press and release
                           {"t":4.0,"down":[x,y]} {"t":4.1,"move":[x,y]} {"t":5.0,"up":[x,y]}
                           {"t":6,"drag":[[x,y],...],"duration":1.0}
                           {"t":7,"click":"ObjectName"}   press a visible UI element
                           {"t":8,"focus":false}          focus lost (true: regained)
                           {"t":9,"screenshot":"file.png"}
                           {"t":10,"quit":true}
                         points are screen pixels (top-left origin) unless the line has
                         "space":"world", then sea-plane [x, z] world coordinates;
                         a line that cannot be used (bad JSON, an unknown key) or a click
                         on a name the game never has makes the run exit 1 afterwards
  --journal FILE         write one JSON object per line for everything that happens
                         ("-" writes to standard output)
  --realtime             pace the headless run to the clock

Exit status: 0 when the run ended normally, 1 when the game failed (for example a broken
levels file), 2 for a bad command line.
)";
}

// The arguments must come without the program name, which would be refused as an unknown option.
// When an option is repeated, the last value wins.
ParseResult ParseCommandLine(const std::vector<std::string>& args) {
    ParseResult r;
    Options& o = r.options;
    // Steps the caller's index onto the value, so the loop's own increment lands on the next
    // option. The value is taken as it stands, even if it looks like an option: "--journal
    // --headless" names a journal file "--headless".
    auto need = [&](std::size_t& i, const std::string& flag) -> const std::string* {
        if (i + 1 >= args.size()) {
            r.error = flag + " needs a value";
            return nullptr;
        }
        return &args[++i];
    };
    for (std::size_t i = 0; i < args.size() && r.error.empty(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--version") {
            o.version = true;
        } else if (a == "--reset") {
            o.reset = true;
        } else if (a == "--yes") {
            o.yes = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--realtime") {
            o.realtime = true;
        } else if (a == "--editor") {
            o.editor = true;
        } else if (a == "--seconds") {
            const std::string* v = need(i, a);
            double d = 0;
            // A null value means the missing-value error is already set; testing it first avoids
            // reading through null and keeps that message.
            if (v && (!ParseDouble(*v, d) || d < 0)) r.error = "--seconds needs a number of seconds, got '" + *v + "'";
            if (v && r.error.empty()) o.seconds = d;
        } else if (a == "--journal") {
            if (const std::string* v = need(i, a)) o.journal = *v;
        } else if (a == "--script") {
            if (const std::string* v = need(i, a)) o.script = *v;
        } else if (a == "--seed") {
            const std::string* v = need(i, a);
            // The unsigned type makes ParseInt refuse "-1" instead of wrapping it to a huge seed.
            unsigned long long s = 0;
            if (v && !ParseInt(*v, s)) r.error = "--seed needs a whole number, got '" + *v + "'";
            if (v && r.error.empty()) o.seed = s;
        } else if (a == "--data-dir") {
            if (const std::string* v = need(i, a)) o.dataDir = *v;
        } else if (a == "--settings") {
            if (const std::string* v = need(i, a)) o.settings = *v;
        } else if (a == "--levels") {
            if (const std::string* v = need(i, a)) o.levels = *v;
        } else if (a == "--level") {
            const std::string* v = need(i, a);
            int n = 0;
            // Only the lower bound can be checked here, as no levels file has been read at this
            // point.
            if (v && (!ParseInt(*v, n) || n < 0)) r.error = "--level needs a level index (0 or more), got '" + *v + "'";
            if (v && r.error.empty()) o.level = n;
        } else if (a == "--size") {
            const std::string* v = need(i, a);
            if (v) {
                const auto x = v->find('x');
                int w = 0, h = 0;
                // The missing "x" must be tested first, because npos + 1 wraps to 0. "800x600"
                // splits into 800 and 600; "800x600x2" leaves "600x2", which ParseInt refuses.
                if (x == std::string::npos || !ParseInt(v->substr(0, x), w) || !ParseInt(v->substr(x + 1), h) || w < 64 ||
                    h < 64 || w > 8192 || h > 8192) {
                    r.error = "--size needs WIDTHxHEIGHT in pixels (64 to 8192), got '" + *v + "'";
                } else {
                    o.width = w;
                    o.height = h;
                    o.sizeGiven = true;
                }
            }
        } else if (a == "--screenshot") {
            if (const std::string* v = need(i, a)) o.screenshot = *v;
        } else if (a == "--at") {
            const std::string* v = need(i, a);
            double d = 0;
            // A negative time must not get through, since a negative screenshotAt stands for the
            // end of the run.
            if (v && (!ParseDouble(*v, d) || d < 0)) r.error = "--at needs a time in seconds, got '" + *v + "'";
            if (v && r.error.empty()) o.screenshotAt = d;
        } else {
            r.error = "unknown option '" + a + "' (see --help)";
        }
    }
    // Checked after the loop, so "--yes --reset" passes as well as "--reset --yes".
    if (r.error.empty() && o.yes && !o.reset) r.error = "--yes only goes with --reset";
    if (r.error.empty() && o.editor && o.headless) r.error = "--editor needs a window; it cannot run with --headless";
    return r;
}

}  // namespace App
