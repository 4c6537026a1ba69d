// Runs the built hublo (or any program) as a real second process for the hub tests: argument
// vector in, exit status and standard output and error back. No shell is involved.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "Platform/Application/ChildProcess.h"
#include "Support/TestPaths.h"

namespace HubTest {

inline std::filesystem::path HubloBinary() { return std::filesystem::path(COVERUN_BINARY_DIR) / "hublo"; }

struct ProcessResult {
    int status = -1;  // exit status, or -1 when it did not exit normally
    std::string out;
    std::string err;
};

// A program started with standard output and error captured and standard input from
// `stdinFile` (none: empty), waited for with Wait.
class Process {
public:
    explicit Process(const std::vector<std::string>& argv, const std::string& stdinFile = "") : child_(Options(argv, stdinFile)) {}
    bool Started() const { return child_.Started(); }
    ProcessResult Wait() {
        const auto r = child_.Wait();
        return {r.exited ? r.exitCode : -1, r.out, r.err};
    }

private:
    static Platform::Application::ChildProcess::Options Options(const std::vector<std::string>& argv, const std::string& stdinFile) {
        Platform::Application::ChildProcess::Options o;
        o.argv = argv;
        if (!stdinFile.empty()) o.in = {Platform::Application::ChildProcess::Stream::File, stdinFile};
        o.out.stream = Platform::Application::ChildProcess::Stream::Capture;
        o.err.stream = Platform::Application::ChildProcess::Stream::Capture;
        o.timeLimitSeconds = 120;
        return o;
    }
    Platform::Application::ChildProcess child_;
};

// hublo --data-dir DIR ARGS..., waited for.
inline ProcessResult RunHublo(const std::filesystem::path& dataDir, std::vector<std::string> args, const std::string& stdinFile = "") {
    std::vector<std::string> argv{HubloBinary().string(), "--data-dir", dataDir.string()};
    argv.insert(argv.end(), args.begin(), args.end());
    return Process(argv, stdinFile).Wait();
}

}  // namespace HubTest
