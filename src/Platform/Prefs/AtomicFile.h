// Whole-file reads and crash-safe whole-file writes for the player's stores.
//
// A write goes to a temporary file beside the target, is flushed to the disk, renamed over the
// target and the directory entry is flushed too, so a crash or kill at any moment leaves either
// the previous complete file or the new one. Every failure comes back as an error result with
// the system's reason; nothing here throws.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace Platform::Prefs {

struct FileResult {
    bool ok = true;
    std::string error;           // what failed and why (errno text); empty when ok
    std::filesystem::path path;  // SetAside: where the file went
    explicit operator bool() const { return ok; }
};

struct ReadResult {
    bool ok = false;
    bool missing = false;  // the file does not exist (not an error for a store: nothing saved yet)
    std::string content;
    std::string error;
    std::string reason;  // the error without the file's name ("No such file or directory")
    bool refused = false;  // opened, but not a regular file or larger than the cap
};

class AtomicFile {
public:
    // Replaces `path` with `content`. On any failure the temporary file is removed and the
    // previous file is left as it was (except when only the final directory flush failed: the
    // new content is then in place but may not survive a power cut, and it is still an error).
    static FileResult Write(const std::filesystem::path& path, std::string_view content);

    // Reads a regular file of at most `maxBytes`. Anything else fails with a reason and reads
    // nothing: a FIFO or a device (opened without blocking, so a FIFO cannot hold the start-up),
    // a directory, or a file larger than the cap (a sparse 5 GB file, a link to /dev/zero).
    static ReadResult Read(const std::filesystem::path& path, std::size_t maxBytes = DEFAULT_MAX_BYTES);
    // The player's small stores (save, prefs, the analytics cursor); other files say their cap.
    static constexpr std::size_t STORE_MAX_BYTES = 4u << 20;
    static constexpr std::size_t DEFAULT_MAX_BYTES = 64u << 20;

    // Renames an unreadable file out of the way as "<name>.corrupt-<unix seconds>" (adding "-2",
    // "-3", ... when that name is taken) so a later write cannot destroy it. Never deletes.
    static FileResult SetAside(const std::filesystem::path& path);

    // Removes the temporary files of `path` left by processes that no longer run (a crash or
    // kill mid-write). Temporary files of live processes are left alone. Returns how many went.
    static int RemoveStaleTemps(const std::filesystem::path& path);

    // Whether `fileName` is the name of one of our temporary files for a target named `target`.
    static bool IsTempName(std::string_view fileName, std::string_view target);

    // Test hook: the next Write fails at `step` with `errorNumber` as if the system had said so.
    enum class Step { None, Create, WriteData, Fsync, Close, Rename, DirectoryFsync };
    static void FailNextWriteForTests(Step step, int errorNumber);
};

}  // namespace Platform::Prefs
