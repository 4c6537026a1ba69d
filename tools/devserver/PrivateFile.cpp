/*
 * Replaces a file as a whole, so that a reader of the target path sees either the old content or
 * the new, and offers helpers for directories and permission bits. Failures travel back as text
 * built from errno.
 */
#include "devserver/PrivateFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

namespace Devserver {

namespace {
// Reads errno, so it has to run before another system call can overwrite it; the error paths below
// build their text before close and unlink.
std::string Why(const std::string& what, const std::filesystem::path& path) { return what + " " + path.string() + ": " + std::strerror(errno); }
}  // namespace

std::string PrivateFile::Write(const std::filesystem::path& path, std::string_view content, mode_t mode) {
    std::random_device rd;
    const std::filesystem::path temp = path.string() + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(rd());
    // O_EXCL makes the call fail if the name already exists, so an existing file or link is not
    // opened.
    const int fd = ::open(temp.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, mode);
    if (fd < 0) return Why("cannot create", temp);
    // The umask may have narrowed it further; never wider than asked.
    ::fchmod(fd, mode);
    std::size_t done = 0;
    // write may take less than it was given, so the loop continues from `done`; an interrupted
    // call is simply repeated.
    while (done < content.size()) {
        const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            std::string error = Why("cannot write", temp);
            ::close(fd);
            ::unlink(temp.c_str());
            return error;
        }
        done += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0) {
        std::string error = Why("cannot flush", temp);
        ::close(fd);
        ::unlink(temp.c_str());
        return error;
    }
    ::close(fd);
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        std::string error = Why("cannot rename into", path);
        ::unlink(temp.c_str());
        return error;
    }
    // A bare file name has no parent path; its directory is the current one.
    const std::filesystem::path dir = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        const int rc = ::fsync(dfd);
        ::close(dfd);
        // The rename has already happened, so the new content is in place even though an error is
        // returned.
        if (rc != 0) return Why("cannot flush the directory of", path);
    }
    return {};
}

std::string PrivateFile::MakeDirectory(const std::filesystem::path& dir, mode_t mode) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // Judged by the result and not by `ec`, so a directory that already exists is accepted.
    if (!std::filesystem::is_directory(dir)) return "cannot create the directory " + dir.string() + ": " + ec.message();
    if (::chmod(dir.c_str(), mode) != 0) return Why("cannot set the permissions of", dir);
    return {};
}

int PrivateFile::Mode(const std::filesystem::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return -1;
    // Drops the file type bits: 0100600 becomes 0600.
    return static_cast<int>(st.st_mode & 07777);
}

}  // namespace Devserver
