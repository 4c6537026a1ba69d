// coverun-crashtest: the kill test and the soak player.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "App/HeadlessDriver.h"
#include "App/WindowDriver.h"
#include "crashtest/Autopilot.h"
#include "crashtest/CrashHarness.h"
#include "crashtest/RouteBook.h"
#include "crashtest/SoakCheck.h"

namespace {

// The defaults quoted here are plain text: 20 levels, 4 kills and 50 trials repeat the
// initialisers in CrashSettings and must be changed together with them.
constexpr const char* USAGE =
    "usage: coverun-crashtest kill [--trials N] [--levels N] [--kills-per-trial N] [--seed N]\n"
    "                              [--kill-window-ms MS] [--work-dir DIR] [--keep]\n"
    "       coverun-crashtest play --data-dir DIR [--until-level N] [--results N] [--routes FILE]\n"
    "                              [--states FILE] [--journal FILE] [--settings FILE] [--seed N]\n"
    "                              [--flush-ms MS] [--window]\n"
    "       coverun-crashtest routes --out FILE\n"
    "       coverun-crashtest soak-check JOURNAL --levels N [--max-growth-mb MB]\n"
    "\n"
    "kill        plays from a fresh player to level --levels (default 20) in child processes,\n"
    "            SIGKILLs them at seeded random moments (--kills-per-trial, default 4, per trial;\n"
    "            --trials, default 50), and after each checks the save, the preferences, the hub\n"
    "            store and the analytics queue read back as states the game went through; then\n"
    "            that the devserver's collector never got an acknowledged event again after a\n"
    "            restart. Prints the seed; exits 1 on any finding.\n"
    "play        the game headless at full speed, played by the autopilot with planned routes\n"
    "            (planned now unless --routes gives them), until level --until-level or --results\n"
    "            level results; a \"memory\" journal line every 100 levels. --window plays it\n"
    "            in a window at the display's pace (under xvfb-run for a measured window run).\n"
    "routes      plans winning routes for the shipped levels into FILE.\n"
    "soak-check  judges a play's journal: memory flat after level 100, no count growing.\n";

// A cursor over the arguments, where i rests on the one being handled. It starts at 0, the command
// name, so each command's loop begins with ++a.i. Next moves onto a flag's value and the loop's
// own increment then steps past it: in "kill --trials 10" the flag is at 1, the value at 2, and
// the loop ends at 3. When no value follows, i stays put.
struct Args {
    std::vector<std::string> list;
    std::size_t i = 0;
    bool Next(std::string& out) {
        if (i + 1 >= list.size()) return false;
        out = list[++i];
        return true;
    }
};

// Accepts text only when strtoll consumed all of it: "12x" stops at the x and fails. Empty text
// also stops at its terminator, hence the separate test. Callers refuse negative numbers
// themselves.
bool Number(const std::string& text, long long& out) {
    char* end = nullptr;
    out = std::strtoll(text.c_str(), &end, 10);
    return !text.empty() && *end == '\0';
}

// Returns 2, which keeps a wrong command line apart from status 1, a run that failed or had
// findings.
int Bad(const std::string& why) {
    std::fprintf(stderr, "coverun-crashtest: %s\n%s", why.c_str(), USAGE);
    return 2;
}

// Parses the options into CrashSettings, runs the harness and turns its report into an exit
// status: 0 for a pass, 1 for findings or too few kills.
int Kill(Args& a, const char* self) {
    CrashTest::CrashSettings s;
    s.self = self;
    for (++a.i; a.i < a.list.size(); ++a.i) {
        const std::string flag = a.list[a.i];
        std::string v;
        long long n = 0;
        // Handled before Next, since this flag takes no value and would otherwise swallow the
        // following argument.
        if (flag == "--keep") {
            s.keep = true;
            continue;
        }
        if (!a.Next(v)) return Bad(flag + " needs a value");
        if (flag == "--work-dir") {
            s.workDir = v;
            continue;
        }
        if (!Number(v, n) || n < 0) return Bad(flag + " needs a whole number");
        if (flag == "--trials") s.trials = static_cast<int>(n);
        else if (flag == "--levels") s.levels = static_cast<int>(n);
        else if (flag == "--kills-per-trial") s.killsPerTrial = static_cast<int>(n);
        else if (flag == "--seed") s.seed = static_cast<std::uint64_t>(n);
        else if (flag == "--kill-window-ms") s.killWindowMs = static_cast<int>(n);
        else return Bad("unknown option " + flag);
    }
    const CrashTest::CrashReport r = CrashTest::CrashHarness::Run(s);
    std::printf("coverun-crashtest: %d kills, %d starts (%d clean ends), %d read-backs checked, %d completed saves, %lld events stored "
                "by the collector (%lld sent again before their acknowledgement was stored), %.1f s\n",
                r.kills, r.launches, r.cleanExits, r.restartsChecked, r.saves, r.eventsStored, r.eventsResent, r.seconds);
    // A run without findings proves little if children ended before they could be killed, so the
    // full number must land: 50 trials of 4 kills need 200. With findings present the shortfall is
    // left to the summary line above.
    if (r.problems.empty() && r.kills < s.trials * s.killsPerTrial) {
        std::printf("coverun-crashtest: FAIL, %d kills landed of the %d asked for\n", r.kills, s.trials * s.killsPerTrial);
        return 1;
    }
    if (!r.problems.empty()) {
        std::printf("coverun-crashtest: FAIL, %zu findings\n", r.problems.size());
        return 1;
    }
    std::printf("coverun-crashtest: PASS\n");
    return 0;
}

// Runs the game in this process with an autopilot hooked in before each frame. Returns 3 when the
// autopilot got stuck, 1 when the routes could not be had, and otherwise the driver's own status.
int Play(Args& a) {
    App::Options o;
    o.headless = true;
    CrashTest::AutopilotSettings pilot;
    std::string routesFile;
    for (++a.i; a.i < a.list.size(); ++a.i) {
        const std::string flag = a.list[a.i];
        std::string v;
        long long n = 0;
        if (flag == "--window") {
            o.headless = false;  // the same play in a window, at the display's pace
            continue;
        }
        if (!a.Next(v)) return Bad(flag + " needs a value");
        if (flag == "--data-dir") o.dataDir = v;
        else if (flag == "--states") pilot.statesFile = v;
        else if (flag == "--journal") o.journal = v;
        else if (flag == "--settings") o.settings = v;
        else if (flag == "--routes") routesFile = v;
        else if (!Number(v, n) || n < 0) return Bad(flag + " needs a whole number");
        else if (flag == "--until-level") pilot.untilLevel = static_cast<int>(n);
        else if (flag == "--results") pilot.results = static_cast<int>(n);
        else if (flag == "--seed") o.seed = static_cast<unsigned long long>(n), pilot.seed = static_cast<std::uint64_t>(n);
        else if (flag == "--flush-ms") pilot.uploadFlushMs = static_cast<int>(n);
        else return Bad("unknown option " + flag);
    }
    if (o.dataDir.empty()) return Bad("play needs --data-dir");
    // Lifts the level limit to 2^30 when a number of results is asked for and the limit stands at
    // 20, so that the results decide when play ends.
    if (pilot.results > 0 && pilot.untilLevel == 20) pilot.untilLevel = 1 << 30;
    std::string error;
    pilot.routes = routesFile.empty() ? CrashTest::RouteBook::Plan({}, error) : CrashTest::RouteBook::Load(routesFile, error);
    // Tests the message and not the map, as planning may succeed and still find no winning route.
    if (!error.empty()) {
        std::fprintf(stderr, "coverun-crashtest: %s\n", error.c_str());
        return 1;
    }
    CrashTest::Autopilot autopilot(pilot);
    // The hook holds a reference to the local autopilot, so it is replaced with an empty one after
    // the run, before that object goes out of scope. It is set on HeadlessDriver for window runs
    // too.
    App::HeadlessDriver::SetAutopilot({[&autopilot](App::GameApp& app) { autopilot.BeforeFrame(app); }});
    const int status = o.headless ? App::HeadlessDriver::Run(o) : App::WindowDriver::Run(o);
    App::HeadlessDriver::SetAutopilot({});
    if (autopilot.Stuck()) return 3;
    return status;
}

int Routes(Args& a) {
    std::string out;
    for (++a.i; a.i < a.list.size(); ++a.i) {
        // A trailing --out without a value makes Next fail and falls through to the usage message,
        // as does any other argument.
        if (a.list[a.i] == "--out" && a.Next(out)) continue;
        return Bad("routes needs --out FILE");
    }
    if (out.empty()) return Bad("routes needs --out FILE");
    std::string error;
    const auto routes = CrashTest::RouteBook::Plan({}, error);
    // The short circuit keeps a failed plan from being written over an existing file; either
    // failure leaves its reason in error.
    if (!error.empty() || !CrashTest::RouteBook::Save(routes, out, error)) {
        std::fprintf(stderr, "coverun-crashtest: %s\n", error.c_str());
        return 1;
    }
    std::printf("%zu winning routes in %s\n", routes.size(), out.c_str());
    return 0;
}

// Takes the journal as a bare argument among the flags; if several are given, the last one counts.
int SoakCheckCommand(Args& a) {
    std::string journal;
    long long levels = 0, mb = 5;
    for (++a.i; a.i < a.list.size(); ++a.i) {
        const std::string flag = a.list[a.i];
        std::string v;
        if (flag.rfind("--", 0) != 0) {
            journal = flag;
            continue;
        }
        if (!a.Next(v)) return Bad(flag + " needs a value");
        long long n = 0;
        if (!Number(v, n) || n < 0) return Bad(flag + " needs a whole number");
        if (flag == "--levels") levels = n;
        else if (flag == "--max-growth-mb") mb = n;
        else return Bad("unknown option " + flag);
    }
    // Zero levels stands for a missing --levels, so the count must be positive.
    if (journal.empty() || levels <= 0) return Bad("soak-check needs JOURNAL and --levels N");
    // Judge measures growth in kB: the default of 5 MB becomes 5120.
    return CrashTest::SoakCheck::Judge(journal, levels, mb * 1024).ok ? 0 : 1;
}

}  // namespace

// The program name is dropped, leaving the command at index 0. Help that was asked for goes to
// stdout with status 0, while a bare call prints the same text to stderr with status 2.
int main(int argc, char** argv) {
    Args a{std::vector<std::string>(argv + 1, argv + argc)};
    if (a.list.empty() || a.list[0] == "--help" || a.list[0] == "-h") {
        std::fputs(USAGE, a.list.empty() ? stderr : stdout);
        return a.list.empty() ? 2 : 0;
    }
    const std::string command = a.list[0];
    // On Linux this path names the running executable, so children start the same program wherever
    // it was launched from.
    if (command == "kill") return Kill(a, "/proc/self/exe");
    if (command == "play") return Play(a);
    if (command == "routes") return Routes(a);
    if (command == "soak-check") return SoakCheckCommand(a);
    return Bad("unknown command " + command);
}
