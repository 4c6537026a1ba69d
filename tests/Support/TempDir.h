#pragma once
// A fresh directory under the system temp dir for one test, removed with everything in it at
// the end.

#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>

namespace CoverunTest {

class TempDir {
public:
    explicit TempDir(const std::string& prefix = "coverun-test") {
        std::random_device rd;
        path_ = std::filesystem::temp_directory_path() / (prefix + "-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

protected:
    std::filesystem::path path_;
};

}  // namespace CoverunTest
