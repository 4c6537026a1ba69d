// What every fuzz target shares: a quiet log (set COVERUN_FUZZ_LOG=1 to see it when replaying a
// crash), a scratch directory of its own for readers that take files, and a file writer.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include "Platform/AndroidBridge/Desktop/HubCipher.h"
#include "Platform/Engine/Log.h"

namespace Fuzz {

// The server's key pair for the targets that speak to the hub backend: made once per process,
// at the smallest size the cipher takes (making one is slow).
inline const Platform::AndroidBridge::Desktop::HubCipher::KeyPair& ServerKeys() {
    using Platform::AndroidBridge::Desktop::HubCipher;
    static const HubCipher::KeyPair keys = [] {
        std::optional<HubCipher::KeyPair> k = HubCipher::GenerateKeyPair(HubCipher::MINIMUM_KEY_BITS);
        if (!k) std::abort();
        return *k;
    }();
    return keys;
}

inline void QuietLog() {
    static const bool done = [] {
        const char* keep = std::getenv("COVERUN_FUZZ_LOG");
        if (!keep || std::string_view(keep) != "1") Platform::Engine::Log::SetStderr(false);
        return true;
    }();
    (void)done;
}

// Removed again when the process ends normally. In memory where the system has it: the stores
// sync every write, which on a disk would bound the run at a few dozen inputs a second.
class ScratchDir {
public:
    ScratchDir() : path_(Base() / ("coverun-fuzz-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(path_);
    }
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& Path() const { return path_; }

    // Back to an empty directory (what a reader set aside last time must not leak into the next run).
    void Clear() const {
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(path_, ec)) std::filesystem::remove_all(e.path(), ec);
    }

private:
    static std::filesystem::path Base() {
        std::error_code ec;
        if (std::filesystem::is_directory("/dev/shm", ec)) return "/dev/shm";
        return std::filesystem::temp_directory_path();
    }

    std::filesystem::path path_;
};

inline ScratchDir& Scratch() {
    static ScratchDir dir;
    return dir;
}

// An input that starts with "\0special:" puts a special file at `path` instead of the bytes, so
// the file readers meet what a broken or hostile machine may leave where a player file belongs:
// "fifo" (a FIFO nobody writes), "zero" (a link to /dev/zero), "sparse" (5 GB with one byte),
// "dir" (a directory). The readers must refuse each at once, never block or read it all.
inline bool MakeSpecialFile(const std::filesystem::path& path, std::string_view input) {
    constexpr std::string_view marker("\0special:", 9);
    if (input.substr(0, marker.size()) != marker) return false;
    const std::string_view kind = input.substr(marker.size(), input.find('\n', marker.size()) - marker.size());
    std::error_code ec;
    if (kind == "fifo") {
        ::mkfifo(path.c_str(), 0600);
    } else if (kind == "zero") {
        std::filesystem::create_symlink("/dev/zero", path, ec);
    } else if (kind == "sparse") {
        std::ofstream(path, std::ios::binary) << '{';
        std::filesystem::resize_file(path, 5ull << 30, ec);
    } else if (kind == "dir") {
        std::filesystem::create_directory(path, ec);
    } else {
        return false;
    }
    return true;
}

inline void WriteFile(const std::filesystem::path& path, const std::uint8_t* data, std::size_t size) {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
    if (MakeSpecialFile(path, std::string_view(reinterpret_cast<const char*>(data), size))) return;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

inline std::string Text(const std::uint8_t* data, std::size_t size) { return std::string(reinterpret_cast<const char*>(data), size); }

}  // namespace Fuzz
