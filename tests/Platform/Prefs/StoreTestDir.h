// A fresh directory under the system temp dir for one test, removed at the end, with the small
// file helpers the store tests share.
#pragma once

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "Support/TempDir.h"

namespace StoreTest {

class TempDir : public CoverunTest::TempDir {
public:
    TempDir() : CoverunTest::TempDir("coverun-store") {}

    // Every file name in the directory, sorted.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(path_)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    std::vector<std::string> NamesContaining(const std::string& fragment) const {
        std::vector<std::string> names;
        for (const auto& n : Names()) {
            if (n.find(fragment) != std::string::npos) names.push_back(n);
        }
        return names;
    }
};

inline void WriteText(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

inline std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A file-size limit (`ulimit -f`) on this process while it lives, with SIGXFSZ ignored as the
// game ignores it, so writes past the limit fail with EFBIG instead of ending the process.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) : previousHandler_(std::signal(SIGXFSZ, SIG_IGN)) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit small = saved_;
        small.rlim_cur = bytes;
        active_ = ::setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool Active() const { return active_; }

private:
    void (*previousHandler_)(int);
    rlimit saved_{};
    bool active_ = false;
};

// Makes creating and renaming entries in a directory fail while it lives: a read-only mode for ordinary users, the
// immutable flag for root. `Active()` is false where neither can be had (then tests skip).
class FrozenDir {
public:
    explicit FrozenDir(const std::filesystem::path& dir) : dir_(dir) {
        ::chmod(dir_.c_str(), 0555);
        if (EntriesBlocked()) {
            active_ = true;
            return;
        }
        int fd = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY);
        if (fd >= 0) {
            int flags = 0;
            if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
                flags |= FS_IMMUTABLE_FL;
                immutable_ = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
            }
            ::close(fd);
        }
        active_ = immutable_ && EntriesBlocked();
    }
    ~FrozenDir() {
        if (immutable_) {
            int fd = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY);
            int flags = 0;
            if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
                flags &= ~FS_IMMUTABLE_FL;
                ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
            }
            if (fd >= 0) ::close(fd);
        }
        ::chmod(dir_.c_str(), 0755);
    }
    FrozenDir(const FrozenDir&) = delete;
    FrozenDir& operator=(const FrozenDir&) = delete;

    bool Active() const { return active_; }

private:
    bool EntriesBlocked() const {
        const std::filesystem::path probe = dir_ / ".frozen-probe";
        int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (fd < 0) return true;
        ::close(fd);
        ::unlink(probe.c_str());
        return false;
    }

    std::filesystem::path dir_;
    bool immutable_ = false;
    bool active_ = false;
};

}  // namespace StoreTest
