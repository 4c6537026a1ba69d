// Whole-file writes for the server's state: a temporary file beside the target with the final
// permissions from the start (private keys never exist with wider ones, not even briefly),
// flushed, renamed over the target, directory flushed.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace Devserver {

class PrivateFile {
public:
    // Empty on success, else what failed and why.
    static std::string Write(const std::filesystem::path& path, std::string_view content, mode_t mode = 0600);
    // Creates `dir` (and parents) and narrows it to `mode`. Empty on success.
    static std::string MakeDirectory(const std::filesystem::path& dir, mode_t mode = 0700);
    // The file's permission bits, or -1 when it cannot be read.
    static int Mode(const std::filesystem::path& path);
};

}  // namespace Devserver
