/*
 * Spawns a program, gathers its captured output and exit status, and kills it once a time limit
 * passes. Start turns the options into spawn actions and attributes, and leaves a pid and
 * non-blocking pipe read ends in the object. Poll is the step the waiting calls repeat: ReadPipes
 * moves output into result_, Reap asks for the exit status, and the deadline is checked last.
 * Finish drains what is left, closes the pipes and sets done_. pid_ and done_ together decide
 * whether there is still a child to signal, wait for or kill.
 */
#include "Platform/Application/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>

extern char** environ;

namespace Platform::Application {

namespace {

using Clock = std::chrono::steady_clock;

// Adds the file action for one of the child's standard streams; false when it is not usable.
bool AddRedirect(posix_spawn_file_actions_t& actions, int fd, const ChildProcess::Redirect& r, int pipeWrite, std::string& error) {
    using S = ChildProcess::Stream;
    const bool input = fd == 0;
    switch (r.stream) {
        case S::Inherit: return true;
        case S::Null: return posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", input ? O_RDONLY : O_WRONLY, 0) == 0;
        case S::Capture:
            // Capturing is for output only; the break leads to the shared error text below the
            // switch.
            if (input) break;
            // The copy made by dup2 does not inherit close-on-exec, so the child keeps this stream
            // while the original pipe ends close at exec.
            return posix_spawn_file_actions_adddup2(&actions, pipeWrite, fd) == 0;
        case S::File:
            if (r.file.empty()) break;
            return posix_spawn_file_actions_addopen(&actions, fd, r.file.c_str(), input ? O_RDONLY : O_WRONLY | O_CREAT | O_TRUNC,
                                                    0600) == 0;
        case S::Append:
            if (input || r.file.empty()) break;
            return posix_spawn_file_actions_addopen(&actions, fd, r.file.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600) == 0;
    }
    error = "an unusable redirection of stream " + std::to_string(fd);
    return false;
}

// Copies the parent's variables except those being overridden, then appends the overrides, so a
// replaced name does not appear twice with the old value first.
std::vector<std::string> Environment(const std::vector<std::pair<std::string, std::string>>& overrides) {
    std::vector<std::string> env;
    for (char** e = environ; e && *e; ++e) {
        const std::string_view entry(*e);
        // An entry without '=' makes find return npos, and the whole entry then counts as the
        // name.
        const std::string_view name = entry.substr(0, entry.find('='));
        const bool replaced = std::any_of(overrides.begin(), overrides.end(), [&](const auto& o) { return o.first == name; });
        if (!replaced) env.emplace_back(entry);
    }
    for (const auto& [name, value] : overrides) env.push_back(name + "=" + value);
    return env;
}

// The result points into `strings`, which must outlive it and stay unchanged while it is in use.
// The closing null marks the end of the array for the spawn call.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> raw;
    raw.reserve(strings.size() + 1);
    for (std::string& s : strings) raw.push_back(s.data());
    raw.push_back(nullptr);
    return raw;
}

// Reads what is there without blocking; false at end of file (the fd is then closed).
bool Drain(int& fd, std::string& into) {
    char buffer[8192];
    for (;;) {
        // Relies on O_NONBLOCK, set in Start: without it, the read after the last available byte
        // would block instead of returning EAGAIN.
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            into.append(buffer, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
        ::close(fd);
        // The caller's descriptor is set to -1 so that later reads and CloseFds skip it. A read
        // error other than EINTR or EAGAIN ends the stream just as end of file does.
        fd = -1;
        return false;
    }
}

std::string Seconds(double s) {
    char buffer[32];
    // %g drops trailing zeros: 5.0 prints as "5" and 0.5 as "0.5".
    std::snprintf(buffer, sizeof buffer, "%g", s);
    return buffer;
}

}  // namespace

std::string ChildProcess::Result::Describe() const {
    if (!started) return "could not start: " + error;
    // Tested before the signal, because a child stopped by the time limit also carries signal 9
    // from Kill.
    if (timedOut) return "stopped after the time limit of " + Seconds(timeLimitSeconds) + " s";
    if (exited) return "exit status " + std::to_string(exitCode);
    if (signal != 0) return "killed by signal " + std::to_string(signal) + " (" + strsignal(signal) + ")";
    return "still running";
}

ChildProcess::ChildProcess(Options options) { Start(std::move(options)); }

ChildProcess::~ChildProcess() {
    if (Running()) Kill();
    CloseFds();
}

// The member initialisers have already set pid_ and both descriptors to -1, so the assignment
// finds no child to kill and nothing to close.
ChildProcess::ChildProcess(ChildProcess&& other) noexcept { *this = std::move(other); }

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
    if (this == &other) return *this;
    if (Running()) Kill();
    CloseFds();
    // Taking the pid and descriptors out of `other` leaves a single owner; otherwise its
    // destructor would kill the child that has just moved here.
    pid_ = std::exchange(other.pid_, -1);
    outFd_ = std::exchange(other.outFd_, -1);
    errFd_ = std::exchange(other.errFd_, -1);
    done_ = std::exchange(other.done_, false);
    ownGroup_ = other.ownGroup_;
    deadline_ = other.deadline_;
    timeLimitSeconds_ = other.timeLimitSeconds_;
    result_ = std::move(other.result_);
    return *this;
}

ChildProcess::Result ChildProcess::Run(Options options) {
    ChildProcess child(std::move(options));
    return child.Wait();
}

void ChildProcess::Start(Options options) {
    result_ = {};
    timeLimitSeconds_ = options.timeLimitSeconds;
    result_.timeLimitSeconds = timeLimitSeconds_;
    if (options.argv.empty() || options.argv[0].empty()) {
        result_.error = "no program given";
        return;
    }
    int outPipe[2] = {-1, -1};
    int errPipe[2] = {-1, -1};
    auto closePipes = [&] {
        for (int fd : {outPipe[0], outPipe[1], errPipe[0], errPipe[1]}) {
            if (fd >= 0) ::close(fd);
        }
    };
    // Close-on-exec keeps these ends out of other programs the process starts. A stray copy of a
    // write end would hold back end of file on the read end.
    if ((options.out.stream == Stream::Capture && ::pipe2(outPipe, O_CLOEXEC) != 0) ||
        (options.err.stream == Stream::Capture && !options.errorToOutput && ::pipe2(errPipe, O_CLOEXEC) != 0)) {
        // errno is turned into text before closePipes, whose close calls could change it.
        result_.error = std::string("no pipe: ") + std::strerror(errno);
        closePipes();
        return;
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    bool usable = AddRedirect(actions, 0, options.in, -1, result_.error) && AddRedirect(actions, 1, options.out, outPipe[1], result_.error);
    if (usable) {
        // File actions run in the order they were added, so stream 1 already has its final target
        // when it is copied to 2. Swapping them would send errors to the parent's old output.
        usable = options.errorToOutput ? posix_spawn_file_actions_adddup2(&actions, 1, 2) == 0
                                       : AddRedirect(actions, 2, options.err, errPipe[1], result_.error);
    }
    // The child gets its own process group, so a time limit ends whatever it started too, and
    // the signals a terminal sends the parent are the parent's to handle. Signals the parent
    // ignores or blocks are back to normal in the child.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    for (int s : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGCHLD, SIGALRM}) sigaddset(&defaults, s);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    // Group 0 means a new group whose id equals the child's pid, which is why Kill can pass pid_
    // to killpg.
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    // argv needs writable char pointers, so they point into this local copy, which lives until the
    // spawn call has returned.
    std::vector<std::string> args = options.argv;
    std::vector<char*> argv = Pointers(args);
    std::vector<std::string> envStrings;
    std::vector<char*> envp;
    char** env = environ;
    if (!options.environment.empty()) {
        envStrings = Environment(options.environment);
        envp = Pointers(envStrings);
        env = envp.data();
    }
    if (usable) {
        pid_t pid = -1;
        // Both calls return the error number directly instead of setting errno, hence strerror(rc)
        // below.
        const int rc = options.searchPath ? ::posix_spawnp(&pid, args[0].c_str(), &actions, &attr, argv.data(), env)
                                          : ::posix_spawn(&pid, args[0].c_str(), &actions, &attr, argv.data(), env);
        if (rc == 0) {
            pid_ = pid;
        } else {
            result_.error = args[0] + ": " + std::strerror(rc);
        }
    }
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    // The parent must give up its write ends, or its own copies would keep the pipes open and the
    // reads would not reach end of file after the child exits.
    for (int fd : {outPipe[1], errPipe[1]}) {
        if (fd >= 0) ::close(fd);
    }
    // Marked as closed so that closePipes on the failure path does not close the same numbers
    // twice.
    outPipe[1] = errPipe[1] = -1;
    if (pid_ <= 0) {
        closePipes();
        return;
    }
    result_.started = true;
    outFd_ = outPipe[0];
    errFd_ = errPipe[0];
    // Just the parent's read ends become non-blocking; the write ends are separate open
    // descriptions, so the child still sees ordinary blocking pipes.
    for (int fd : {outFd_, errFd_}) {
        if (fd >= 0) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
    // With a limit of zero or less, deadline_ stays at the clock's maximum and the comparison in
    // Poll does not trigger.
    if (timeLimitSeconds_ > 0.0) {
        deadline_ = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(timeLimitSeconds_));
    }
}

bool ChildProcess::ReadPipes(int timeoutMs) {
    pollfd fds[2];
    int count = 0;
    if (outFd_ >= 0) fds[count++] = {outFd_, POLLIN, 0};
    if (errFd_ >= 0) fds[count++] = {errFd_, POLLIN, 0};
    // Returns at once without using up the timeout, so a caller that loops has to sleep by itself.
    if (count == 0) return false;
    // A timeout or an interrupted poll counts as "still open"; the caller simply tries again.
    if (::poll(fds, static_cast<nfds_t>(count), timeoutMs) <= 0) return true;
    // Both pipes are drained whichever one woke the poll; an empty one costs a single read that
    // returns EAGAIN.
    if (outFd_ >= 0) Drain(outFd_, result_.out);
    if (errFd_ >= 0) Drain(errFd_, result_.err);
    return outFd_ >= 0 || errFd_ >= 0;
}

bool ChildProcess::Reap(bool block) {
    if (pid_ <= 0 || done_) return done_;
    int status = 0;
    pid_t r;
    do {
        r = ::waitpid(pid_, &status, block ? 0 : WNOHANG);
    } while (r < 0 && errno == EINTR);
    // WNOHANG gives 0 while the child is still running, so nothing is recorded yet.
    if (r == 0) return false;
    if (r == pid_) {
        if (WIFEXITED(status)) {
            result_.exited = true;
            result_.exitCode = WEXITSTATUS(status);
        } else if (WIFSIGNALED(status)) {
            result_.signal = WTERMSIG(status);
        }
    }
    Finish();
    return true;
}

void ChildProcess::Finish() {
    // What the child wrote before it ended is in the pipes now; a grandchild that keeps them
    // open is not waited for.
    if (outFd_ >= 0) Drain(outFd_, result_.out);
    if (errFd_ >= 0) Drain(errFd_, result_.err);
    CloseFds();
    done_ = true;
}

void ChildProcess::CloseFds() {
    for (int* fd : {&outFd_, &errFd_}) {
        if (*fd >= 0) ::close(*fd);
        *fd = -1;
    }
}

std::optional<ChildProcess::Result> ChildProcess::Poll() {
    if (done_) return result_;
    if (pid_ <= 0) return result_;  // never started
    // Reading comes before reaping so that a child blocked on a full pipe can go on and finish.
    // Reaping comes before the deadline check so that a child that has already ended reports its
    // own status, even if the limit has passed too.
    ReadPipes(0);
    if (Reap(false)) return result_;
    if (Clock::now() >= deadline_) {
        Kill();
        result_.timedOut = true;
        return result_;
    }
    return std::nullopt;
}

std::optional<ChildProcess::Result> ChildProcess::WaitFor(std::chrono::milliseconds limit) {
    const Clock::time_point until = Clock::now() + limit;
    for (;;) {
        // Polling before looking at the clock means a limit of zero still makes one full check.
        if (auto result = Poll()) return result;
        const Clock::time_point now = Clock::now();
        if (now >= until) return std::nullopt;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(std::min(until, deadline_) - now).count();
        // Short slices keep the exit and the deadline noticed within a few milliseconds. With 40
        // ms left the slice is 5; with 0.4 ms left the count truncates to 0 and is raised to 1.
        const int slice = static_cast<int>(std::clamp<long long>(left, 1, 5));
        // With no pipe open there is nothing to poll on, and this sleep of at most 2 ms keeps the
        // loop from spinning.
        if (!ReadPipes(slice)) std::this_thread::sleep_for(std::chrono::milliseconds(std::min(slice, 2)));
    }
}

ChildProcess::Result ChildProcess::Wait() {
    for (;;) {
        // The hour is just a chunk size: a child without a time limit may outlast it, and the loop
        // then waits again.
        if (auto result = WaitFor(std::chrono::hours(1))) return *result;
    }
}

// Captured errors are collected along the way too, but the child is not reaped and its time limit
// is not checked here. The returned reference is to the live buffer, which later reads extend.
const std::string& ChildProcess::ReadUntil(std::string_view fragment, std::chrono::milliseconds limit) {
    const Clock::time_point until = Clock::now() + limit;
    while (outFd_ >= 0 && result_.out.find(fragment) == std::string::npos && Clock::now() < until) ReadPipes(20);
    return result_.out;
}

void ChildProcess::Signal(int signal) const {
    // Reaches the child alone, not its group. The Running check matters because a reaped pid may
    // be reused by another process.
    if (Running()) ::kill(pid_, signal);
}

ChildProcess::Result ChildProcess::Kill() {
    if (Running()) {
        if (ownGroup_) ::killpg(pid_, SIGKILL);
        ::kill(pid_, SIGKILL);
        // Blocks until the child is gone; SIGKILL cannot be caught or ignored, so the child has no
        // say in it.
        Reap(true);
    }
    return result_;
}

void ChildProcess::Detach() {
    if (!Running()) return;
    // If the child later writes to a captured stream, it finds no reader and gets SIGPIPE, which
    // ends it unless it handles that signal.
    CloseFds();
    // The pid is captured by value because this object may be destroyed long before the thread
    // finishes.
    std::thread([pid = pid_] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    // Running() is now false, so the destructor leaves the child alone, while done_ keeps
    // Started() true.
    pid_ = -1;
    done_ = true;
}

void ChildProcess::Release() {
    if (!Running()) return;
    CloseFds();
    pid_ = -1;
    done_ = true;
}

}  // namespace Platform::Application
