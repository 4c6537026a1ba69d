// coverun: the game in a window, or headless for automation (see --help).
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "App/CommandLine.h"
#include "App/GameApp.h"
#include "App/HeadlessDriver.h"
#include "App/PlayerDataReset.h"
#include "App/WindowDriver.h"
#include "Platform/Application/Paths.h"

int main(int argc, char** argv) {
    // The first element, the program's own name, is dropped, so the parser sees arguments only.
    std::vector<std::string> args(argv + 1, argv + argc);
    const App::ParseResult parsed = App::ParseCommandLine(args);
    // An error is tested before help and version, so it wins over both and exits with status 2.
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "coverun: %s\n", parsed.error.c_str());
        return 2;
    }
    if (parsed.options.help) {
        std::fputs(App::HelpText().c_str(), stdout);
        return 0;
    }
    if (parsed.options.version) {
        std::printf("%s\n", App::VersionText().c_str());
        return 0;
    }
    if (parsed.options.reset) {
        // The directory has to be set before the next line asks for DataDir(), or the reset would
        // work on a directory other than the one named on the command line.
        if (!parsed.options.dataDir.empty()) Platform::Application::Paths::SetDataDir(parsed.options.dataDir);
        return App::PlayerDataReset::Run(Platform::Application::Paths::DataDir(), parsed.options.yes, isatty(STDIN_FILENO) == 1, std::cin,
                                         std::cout, std::cerr);
    }
    // Ending the process from outside (a shutdown, Ctrl-C) saves like closing the window.
    App::GameApp::InstallQuitSignalHandlers();
    // The quit handlers are installed before either driver starts, so both run with them; help,
    // version and reset return earlier and never install them.
    if (parsed.options.headless) return App::HeadlessDriver::Run(parsed.options);
    return App::WindowDriver::Run(parsed.options);
}
