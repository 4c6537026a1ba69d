// coverun: the game in a window, or headless for automation (see --help).
#include <cstdio>
#include <string>
#include <vector>

#include "App/CommandLine.h"
#include "App/HeadlessDriver.h"
#include "App/WindowDriver.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    const App::ParseResult parsed = App::ParseCommandLine(args);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "coverun: %s\n", parsed.error.c_str());
        return 2;
    }
    if (parsed.options.help) {
        std::fputs(App::HelpText().c_str(), stdout);
        return 0;
    }
    if (parsed.options.headless) return App::HeadlessDriver::Run(parsed.options);
    return App::WindowDriver::Run(parsed.options);
}
