// The levels file as the editor holds it: read once when the editor opens it, saved whole and
// atomically (temporary file, flush, rename) so the game never sees half a file, and never
// written over changes someone else made on disk without a second, confirming save.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Game/Scripts/LevelsSystem/LevelsDatabase.h"

namespace App::Editor {

// What the file looked like when it was last read or written: enough to tell that someone
// else changed it since.
struct FileStamp {
    bool exists = false;
    std::uintmax_t size = 0;
    std::uint64_t hash = 0;  // of the whole content
    bool operator==(const FileStamp&) const = default;
};

class LevelFileSession {
public:
    struct OpenResult;

    // Reads and checks `path` as the game does. A file that does not exist yet opens as a new
    // database with one empty level and the game's template table; it is created at the first
    // save. A template table that lacks kinds is repaired (see Repairs()).
    static OpenResult Open(const std::filesystem::path& path);

    const std::filesystem::path& Path() const { return path_; }
    Kestrel::CoveRun::LevelsDatabase& Database() { return database_; }
    const Kestrel::CoveRun::LevelsDatabase& Database() const { return database_; }
    // The loader's warnings and the repairs made to the template table when the file was
    // opened, one message each.
    const std::vector<std::string>& Notes() const { return notes_; }
    bool IsNewFile() const { return !opened_.exists; }

    enum class SaveStatus {
        Saved,
        ChangedOnDisk,  // someone changed the file since it was read: nothing written; saving
                        // again (with the file as it is now) overwrites it
        ReadOnly,       // the file or its directory cannot be written: nothing written
        Refused,        // the database would not load in the game: nothing written
        Failed,         // the write failed: the previous file is untouched
    };
    struct SaveResult {
        SaveStatus status = SaveStatus::Failed;
        std::string message;  // for the editor's status line
        bool Ok() const { return status == SaveStatus::Saved; }
    };

    // Writes `database` as the game's levels file. The text is loaded back with the game's own
    // loader before anything is written; the file's permission bits are kept.
    SaveResult Save(const Kestrel::CoveRun::LevelsDatabase& database);

    static FileStamp StampOf(const std::filesystem::path& path);

private:
    LevelFileSession() = default;

    std::filesystem::path path_;
    Kestrel::CoveRun::LevelsDatabase database_;
    std::vector<std::string> notes_;
    FileStamp opened_;                      // as read or last written by us
    std::optional<FileStamp> overwriteArmed_;  // the changed file a second save may replace
};

struct LevelFileSession::OpenResult {
    std::optional<LevelFileSession> session;
    std::string error;  // why the file could not be opened (session empty)
};

}  // namespace App::Editor
