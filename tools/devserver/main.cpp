// coverun-devserver: the local stand-in for the maker's servers (see DevServer.h).
#include <csignal>
#include <iostream>

#include "devserver/DevServer.h"
#include "devserver/DevServerOptions.h"

int main(int argc, char** argv) {
    std::string error;
    bool help = false;
    auto options = Devserver::DevServerOptions::Parse(argc, argv, error, help);
    if (help) {
        std::cout << Devserver::DevServerOptions::Usage();
        return 0;
    }
    if (!options) {
        std::cerr << "coverun-devserver: " << error << "\n" << Devserver::DevServerOptions::Usage();
        return 2;
    }
    // Signals are taken by this thread alone (sigwait), so the workers never see them.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    Devserver::DevServer server(std::move(*options));
    if (std::string e = server.Start(); !e.empty()) {
        std::cerr << "coverun-devserver: " << e << "\n";
        return 1;
    }
    int received = 0;
    sigwait(&signals, &received);
    std::cout << "Stopping." << std::endl;
    server.Stop();
    return 0;
}
