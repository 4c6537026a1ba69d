/*
 * Replaces, reads and sets aside small files so that a reader finds either the old content or the
 * new, never a half-written mix. A write goes to a temporary file beside the target, is flushed
 * and closed, and is then renamed over it, with the directory flushed last. Temporary names carry
 * the writer's process id, which lets the cleanup tell leftovers of ended processes from writes
 * still under way. Failures come back in result structs with a readable reason, and a one-shot
 * hook can force an error at a chosen write step.
 */
#include "Platform/Prefs/AtomicFile.h"

#include <fcntl.h>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <system_error>
#include <vector>

namespace Platform::Prefs {

namespace fs = std::filesystem;

namespace {

// Process-wide and unsynchronised; None means that no failure is armed.
AtomicFile::Step g_failStep = AtomicFile::Step::None;
int g_failErrno = 0;

// True, with errno set, when the test hook asks `step` to fail now.
bool Injected(AtomicFile::Step step) {
    if (g_failStep != step) return false;
    // Disarmed before reporting, so one request fails one step and a retry goes through.
    g_failStep = AtomicFile::Step::None;
    errno = g_failErrno;
    return true;
}

std::string Reason(const char* what, const fs::path& path, int err) {
    return std::string(what) + " " + path.string() + ": " + std::strerror(err);
}

// A bare file name has an empty parent path, which cannot be opened as a directory; "." stands in
// for it.
fs::path DirectoryOf(const fs::path& path) {
    fs::path dir = path.parent_path();
    return dir.empty() ? fs::path(".") : dir;
}

// ".<name>.tmp-<pid>-": hidden, and never ending in the target's own extension, so no reader or
// glob can take a leftover for the real file.
std::string TempPrefix(std::string_view target) { return "." + std::string(target) + ".tmp-"; }

// write() may accept only part of the data, so the loop advances by what was taken. An interrupted
// call is retried, an injected EINTR included; other errors return with errno intact for the
// caller's message.
bool WriteAll(int fd, std::string_view content) {
    const char* data = content.data();
    std::size_t left = content.size();
    while (left > 0) {
        ssize_t n = Injected(AtomicFile::Step::WriteData) ? -1 : ::write(fd, data, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

void AtomicFile::FailNextWriteForTests(Step step, int errorNumber) {
    g_failStep = step;
    g_failErrno = errorNumber;
}

// Up to the rename, a failure removes the temporary file and leaves the target untouched. After it
// the new content is already in place, so a failed directory flush returns an error without
// undoing the replacement: it means the rename may not survive a crash.
FileResult AtomicFile::Write(const fs::path& path, std::string_view content) {
    const fs::path dir = DirectoryOf(path);
    // The temporary file shares the target's directory because rename() cannot cross file systems.
    std::string tempName = (dir / (TempPrefix(path.filename().string()) + std::to_string(::getpid()) + "-XXXXXX")).string();
    // mkostemp overwrites the X characters in place, so it needs a writable, null-terminated
    // buffer.
    std::vector<char> buffer(tempName.begin(), tempName.end());
    buffer.push_back('\0');

    int fd = Injected(Step::Create) ? -1 : ::mkostemp(buffer.data(), O_CLOEXEC);
    if (fd < 0) return {false, Reason("cannot create a temporary file in", dir, errno), {}};
    const fs::path temp(buffer.data());

    auto fail = [&](const char* what, const fs::path& subject) {
        // Saved first, since close and unlink can overwrite errno.
        const int err = errno;
        if (fd >= 0) ::close(fd);
        ::unlink(temp.c_str());
        return FileResult{false, Reason(what, subject, err), {}};
    };

    if (!WriteAll(fd, content)) return fail("cannot write", temp);
    // A failed fsync may have dropped the dirty pages: the data is not known to be anywhere, so
    // the whole write fails and the previous file stays.
    if (Injected(Step::Fsync) || ::fsync(fd) != 0) return fail("cannot flush", temp);
    // Clearing fd before closing keeps fail() from closing the same descriptor twice, which could
    // hit one reopened by another thread.
    const int closing = fd;
    fd = -1;
    // close() reports late write-back errors on some file systems.
    if (::close(closing) != 0 || Injected(Step::Close)) return fail("cannot close", temp);
    if (Injected(Step::Rename) || ::rename(temp.c_str(), path.c_str()) != 0) return fail("cannot rename the temporary file to", path);

    int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return {false, Reason("cannot open the directory", dir, errno), {}};
    if (Injected(Step::DirectoryFsync) || ::fsync(dirFd) != 0) {
        const int err = errno;
        ::close(dirFd);
        return {false, Reason("cannot flush the directory", dir, err), {}};
    }
    ::close(dirFd);
    return {true, {}, path};
}

// Sets ok only after reading to the end. A path that does not exist is flagged missing; special
// files and files over maxBytes are flagged refused; directories and I/O errors carry just the
// reason and error text. Exactly maxBytes is still accepted.
ReadResult AtomicFile::Read(const fs::path& path, std::size_t maxBytes) {
    ReadResult result;
    // O_NONBLOCK keeps the open from waiting for a writer when the path is a FIFO. The type is
    // then checked on the open descriptor, so swapping the path afterwards changes nothing.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        result.missing = errno == ENOENT;
        result.reason = std::strerror(errno);
        result.error = Reason("cannot open", path, errno);
        return result;
    }
    auto refuse = [&](std::string why) {
        ::close(fd);
        result.refused = true;
        result.reason = std::move(why);
        result.error = path.string() + " " + result.reason;
        return result;
    };
    struct stat st {};
    if (::fstat(fd, &st) != 0) return refuse(std::string("cannot be examined: ") + std::strerror(errno));
    if (S_ISDIR(st.st_mode)) {
        ::close(fd);
        result.reason = std::strerror(EISDIR);
        result.error = Reason("cannot read", path, EISDIR);
        return result;
    }
    if (!S_ISREG(st.st_mode)) {
        const char* kind = S_ISFIFO(st.st_mode) ? "a FIFO" : S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) ? "a device" : "a special file";
        return refuse(std::string("is ") + kind + ", not a regular file");
    }
    const auto tooLarge = [&](std::uintmax_t size) {
        return refuse("holds " + std::to_string(size) + " bytes, more than the " + std::to_string(maxBytes) + " it may have");
    };
    if (static_cast<std::uintmax_t>(st.st_size) > maxBytes) return tooLarge(static_cast<std::uintmax_t>(st.st_size));
    result.content.reserve(static_cast<std::size_t>(st.st_size));
    char chunk[16 * 1024];
    // Reads until end of file rather than trusting st_size, which may be out of date by now.
    for (;;) {
        ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR) continue;
            result.reason = std::strerror(errno);
            result.error = Reason("cannot read", path, errno);
            result.content.clear();
            ::close(fd);
            return result;
        }
        if (n == 0) break;
        result.content.append(chunk, static_cast<std::size_t>(n));
        // A file that grows while it is read is held to the same cap.
        if (result.content.size() > maxBytes) {
            // The size reported is what was read so far, not necessarily the whole file.
            const std::size_t size = result.content.size();
            result.content.clear();
            return tooLarge(size);
        }
    }
    ::close(fd);
    result.ok = true;
    return result;
}

// Tries the timestamped name first, then the same name with -2, -3 and so on up to -999, so
// several files set aside within one second keep separate names.
FileResult AtomicFile::SetAside(const fs::path& path) {
    const std::string base = path.string() + ".corrupt-" + std::to_string(static_cast<long long>(std::time(nullptr)));
    for (int attempt = 1; attempt < 1000; ++attempt) {
        const fs::path target = attempt == 1 ? fs::path(base) : fs::path(base + "-" + std::to_string(attempt));
        // Never replaces an earlier set-aside file.
        if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return {true, {}, target};
        if (errno == EEXIST) continue;
        if (errno == EINVAL || errno == ENOSYS) {
            // A file system without no-replace renames: check first, then rename.
            struct stat st {};
            // lstat does not follow links, so even a dangling symbolic link counts as a taken
            // name.
            if (::lstat(target.c_str(), &st) == 0) continue;
            if (::rename(path.c_str(), target.c_str()) == 0) return {true, {}, target};
        }
        return {false, Reason("cannot rename", path, errno), {}};
    }
    return {false, "no free name to set aside " + path.string(), {}};
}

bool AtomicFile::IsTempName(std::string_view fileName, std::string_view target) {
    const std::string prefix = TempPrefix(target);
    // Something must follow the prefix: for target "a", ".a.tmp-7-x" matches but ".a.tmp-" does
    // not.
    return fileName.size() > prefix.size() && fileName.substr(0, prefix.size()) == prefix;
}

// Returns how many files were deleted; a directory that cannot be opened gives 0.
int AtomicFile::RemoveStaleTemps(const fs::path& path) {
    const std::string target = path.filename().string();
    const std::string prefix = TempPrefix(target);
    std::error_code ec;
    int removed = 0;
    for (const auto& entry : fs::directory_iterator(DirectoryOf(path), ec)) {
        const std::string name = entry.path().filename().string();
        if (!IsTempName(name, target)) continue;
        // "<pid>-XXXXXX" after the prefix.
        const std::string rest = name.substr(prefix.size());
        char* end = nullptr;
        const long pid = std::strtol(rest.c_str(), &end, 10);
        // For "4711-aB3xYz" strtol yields 4711 and stops at the dash. Zero and negative values are
        // skipped because kill() reads them as process groups.
        if (end == rest.c_str() || *end != '-' || pid <= 0) continue;
        // This process may be in the middle of a write on another thread.
        if (pid == ::getpid()) continue;
        // Signal 0 delivers nothing and only tests for existence. Just ESRCH proves the process
        // gone; EPERM means it exists under another user, so its file stays.
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;  // still running
        if (::unlink(entry.path().c_str()) == 0) ++removed;
    }
    return removed;
}

}  // namespace Platform::Prefs
