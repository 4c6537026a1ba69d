// Runs the built hublo (or any program) as a real second process for the hub tests: argument
// vector in, exit status and standard output and error back. No shell is involved.
#pragma once

#include <fcntl.h>
#include "Support/TestPaths.h"
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace HubTest {

inline std::filesystem::path HubloBinary() { return std::filesystem::path(COVERUN_BINARY_DIR) / "hublo"; }

struct ProcessResult {
    int status = -1;  // exit status, or -1 when it did not exit normally
    std::string out;
    std::string err;
};

class Process {
public:
    // Starts `argv` with standard output and error sent to files in `scratch`.
    Process(const std::vector<std::string>& argv, const std::filesystem::path& scratch, const std::string& stdinFile = "") {
        std::random_device rd;
        const std::string tag = std::to_string(::getpid()) + "-" + std::to_string(rd());
        outPath_ = scratch / ("out-" + tag);
        errPath_ = scratch / ("err-" + tag);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, outPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 0, stdinFile.empty() ? "/dev/null" : stdinFile.c_str(), O_RDONLY, 0);
        std::vector<std::string> copy = argv;
        std::vector<char*> raw;
        for (auto& a : copy) raw.push_back(a.data());
        raw.push_back(nullptr);
        if (::posix_spawn(&pid_, copy[0].c_str(), &actions, nullptr, raw.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    ~Process() {
        if (pid_ > 0 && !waited_) Wait();
        std::error_code ec;
        std::filesystem::remove(outPath_, ec);
        std::filesystem::remove(errPath_, ec);
    }

    bool Started() const { return pid_ > 0; }

    ProcessResult Wait() {
        ProcessResult r;
        if (pid_ <= 0) return r;
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        waited_ = true;
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = Read(outPath_);
        r.err = Read(errPath_);
        return r;
    }

private:
    static std::string Read(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    pid_t pid_ = -1;
    bool waited_ = false;
    std::filesystem::path outPath_;
    std::filesystem::path errPath_;
};

// hublo --data-dir DIR ARGS..., waited for.
inline ProcessResult RunHublo(const std::filesystem::path& dataDir, std::vector<std::string> args, const std::string& stdinFile = "") {
    std::vector<std::string> argv{HubloBinary().string(), "--data-dir", dataDir.string()};
    argv.insert(argv.end(), args.begin(), args.end());
    Process p(argv, dataDir, stdinFile);
    return p.Wait();
}

}  // namespace HubTest
