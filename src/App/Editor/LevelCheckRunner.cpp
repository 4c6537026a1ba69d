#include "App/Editor/LevelCheckRunner.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <nlohmann/json.hpp>

#include "App/LevelChecker.h"
#include "Platform/Engine/Log.h"
#include "Platform/Json/JsonRecord.h"

namespace App::Editor {

using Platform::Engine::Log;

LevelCheckRunner::~LevelCheckRunner() { Cancel(); }

std::string LevelCheckRunner::Encode(const CheckVerdict& verdict) {
    nlohmann::ordered_json j;
    j["finished"] = verdict.finished;
    j["winnable"] = verdict.winnable;
    j["bestStars"] = verdict.bestStars;
    j["plansTried"] = verdict.plansTried;
    j["problems"] = verdict.problems;
    return Platform::Json::DumpCompact(j);
}

CheckVerdict LevelCheckRunner::Decode(const std::string& text) {
    CheckVerdict verdict;
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        verdict.problems.push_back("the level checker gave no verdict");
        return verdict;
    }
    verdict.finished = j.value("finished", false);
    verdict.winnable = j.value("winnable", false);
    verdict.bestStars = j.value("bestStars", 0);
    verdict.plansTried = j.value("plansTried", 0);
    if (j.contains("problems") && j["problems"].is_array()) {
        for (const auto& p : j["problems"]) {
            if (p.is_string()) verdict.problems.push_back(p.get<std::string>());
        }
    }
    return verdict;
}

CheckVerdict LevelCheckRunner::CheckNow(const Kestrel::CoveRun::Level& level, int index) {
    const LevelReport report = LevelChecker::Check(level, index);
    CheckVerdict verdict;
    verdict.finished = true;
    verdict.winnable = report.winnable;
    verdict.bestStars = report.bestStars;
    verdict.plansTried = report.plansTried;
    verdict.problems = report.problems;
    return verdict;
}

void LevelCheckRunner::Start(const Kestrel::CoveRun::Level& level, int index) {
    Cancel();
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        Log::Error(std::string("[Level Editor] cannot start the level checker: ") + std::strerror(errno));
        return;
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        Log::Error(std::string("[Level Editor] cannot start the level checker: ") + std::strerror(errno));
        ::close(fds[0]);
        ::close(fds[1]);
        return;
    }
    if (pid == 0) {
        // The child: plays the level, writes one line and leaves without running the parent's
        // exit handlers (its window, its files are the parent's).
        ::close(fds[0]);
        Log::SetStderr(false);
        Log::SetFile({});
        const std::string text = Encode(CheckNow(level, index)) + "\n";
        const char* data = text.data();
        std::size_t left = text.size();
        while (left > 0) {
            const ssize_t n = ::write(fds[1], data, left);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            data += n;
            left -= static_cast<std::size_t>(n);
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    ::fcntl(fds[0], F_SETFL, ::fcntl(fds[0], F_GETFL) | O_NONBLOCK);
    pid_ = pid;
    fd_ = fds[0];
    received_.clear();
}

void LevelCheckRunner::Reap(bool kill) {
    if (pid_ > 0) {
        if (kill) ::kill(pid_, SIGKILL);
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
    }
    if (fd_ >= 0) ::close(fd_);
    pid_ = -1;
    fd_ = -1;
}

void LevelCheckRunner::Cancel() {
    Reap(true);
    received_.clear();
}

std::optional<CheckVerdict> LevelCheckRunner::Poll() {
    if (fd_ < 0) return std::nullopt;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n > 0) {
            received_.append(buffer, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return std::nullopt;
        break;  // end of file: the child is done (or died)
    }
    Reap(false);
    CheckVerdict verdict = Decode(received_);
    received_.clear();
    return verdict;
}

}  // namespace App::Editor
