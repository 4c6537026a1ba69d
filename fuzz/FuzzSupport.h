// What every fuzz target shares: a quiet log (set COVERUN_FUZZ_LOG=1 to see it when replaying a
// crash), a scratch directory of its own for readers that take files, and a file writer.
#pragma once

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
        std::optional<HubCipher::KeyPair> k = HubCipher::GenerateKeyPair(HubCipher::kMinimumKeyBits);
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

inline void WriteFile(const std::filesystem::path& path, const std::uint8_t* data, std::size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

inline std::string Text(const std::uint8_t* data, std::size_t size) { return std::string(reinterpret_cast<const char*>(data), size); }

}  // namespace Fuzz
