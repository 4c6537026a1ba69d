// The one way this project starts another program: an argument vector handed to posix_spawn,
// never a shell (an argument with spaces, quotes or `;` reaches the program as it is), with an
// optional time limit after which the child's process group is killed. Standard input is
// /dev/null unless a file is named; standard output and error may be inherited, dropped,
// written to files or captured into strings.
//
// posix_spawn rather than fork: a fork of a process whose other threads hold a lock (the
// raster's workers, the allocator) gives a child that can hang on that lock before it ever runs
// the new program; spawning runs nothing of ours in the child.
//
// Threading: one ChildProcess is used from one thread. A detached child is reaped by a small
// background thread so no zombie is left.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Platform::Application {

class ChildProcess {
public:
    enum class Stream {
        Inherit,  // the parent's own
        Null,     // /dev/null
        Capture,  // read into Result::out / Result::err (output only)
        File,     // `file`, created or truncated (input: read)
        Append,   // `file`, created or appended to (output only)
    };
    struct Redirect {
        Stream stream = Stream::Inherit;
        std::filesystem::path file;
    };
    struct Options {
        std::vector<std::string> argv;  // argv[0] is the program: a path, or a name looked up
        bool searchPath = false;        // on PATH when searchPath is set
        Redirect in{Stream::Null, {}};
        Redirect out;
        Redirect err;
        bool errorToOutput = false;     // standard error goes where standard output goes
        double timeLimitSeconds = 0.0;  // wall-clock seconds; 0: none
        // Variables set (or replaced) in the child's environment on top of the parent's.
        std::vector<std::pair<std::string, std::string>> environment;
    };
    struct Result {
        bool started = false;
        std::string error;      // why it could not start (started false)
        bool exited = false;    // it ended by itself with exitCode
        int exitCode = -1;
        int signal = 0;         // the signal that ended it (0: none)
        bool timedOut = false;  // the time limit passed and it was killed
        double timeLimitSeconds = 0.0;
        std::string out;        // what it wrote, when captured
        std::string err;
        bool Succeeded() const { return exited && exitCode == 0; }
        // "exit status 1", "killed by signal 9", "stopped after the time limit of 5 s", ...
        std::string Describe() const;
    };

    ChildProcess() = default;
    // Starts the program; Started() tells whether that worked.
    explicit ChildProcess(Options options);
    // A child still running is killed and reaped (unless detached).
    ~ChildProcess();
    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&& other) noexcept;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts, waits for the end (or the time limit) and returns what happened.
    static Result Run(Options options);

    bool Started() const { return pid_ > 0 || done_; }
    const std::string& StartError() const { return result_.error; }
    pid_t Pid() const { return pid_; }
    bool Running() const { return pid_ > 0 && !done_; }

    // Without blocking: reads what the child wrote, enforces the time limit, and returns the
    // result once the child has ended (then again on every later call).
    std::optional<Result> Poll();
    // Blocks until the child has ended or its time limit passed.
    Result Wait();
    // Blocks at most `limit`; the result when the child ended by then.
    std::optional<Result> WaitFor(std::chrono::milliseconds limit);
    // Captured standard output so far, reading until it holds `fragment`, the child closes it,
    // or `limit` passes.
    const std::string& ReadUntil(std::string_view fragment, std::chrono::milliseconds limit);

    void Signal(int signal) const;
    // SIGKILL to the child's whole process group, then reaped.
    Result Kill();
    // Leaves the child to run on; it is reaped in the background when it ends.
    void Detach();
    // Leaves the child to run on and forgets it, for a process that exits at once (the
    // system then collects the child's exit).
    void Release();

private:
    void Start(Options options);
    bool ReadPipes(int timeoutMs);  // false once both pipes are closed
    bool Reap(bool block);
    void Finish();
    void CloseFds();

    pid_t pid_ = -1;
    int outFd_ = -1;
    int errFd_ = -1;
    bool done_ = false;
    bool ownGroup_ = true;
    std::chrono::steady_clock::time_point deadline_ = std::chrono::steady_clock::time_point::max();
    double timeLimitSeconds_ = 0.0;
    Result result_;
};

}  // namespace Platform::Application
