// The editor's unsaved work kept beside the levels file ("levels.json" -> "levels.json.recovery"),
// so a crash, a signal or a power cut loses at most the last minute: written whole and
// atomically (as the levels file is), read back on the next start, removed once the work is
// saved or discarded.
//
// The file holds the whole levels document as the game reads it, with the level being edited
// and when it was written:
//   {"recoveryOf": "levels.json", "writtenAt": 1798000000, "level": 2, "levels": {...}}
// A recovery file that does not read back, or that is older than the levels file (saved since
// by this or another editor), is not offered; the reason is given and the file is set aside,
// never deleted.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "Game/Scripts/LevelsSystem/LevelsDatabase.h"

namespace App::Editor {

class RecoveryFile {
public:
    explicit RecoveryFile(std::filesystem::path levelsFile);

    static std::filesystem::path PathFor(const std::filesystem::path& levelsFile);
    const std::filesystem::path& Path() const { return path_; }
    bool Exists() const;

    struct Written {
        bool ok = false;
        std::string error;
    };
    Written Write(const Kestrel::CoveRun::LevelsDatabase& database, int currentLevel) const;

    struct Found {
        enum class State { None, Usable, Corrupt, Stale } state = State::None;
        std::optional<Kestrel::CoveRun::LevelsDatabase> database;  // when usable
        int level = 0;
        std::int64_t writtenAt = 0;    // Unix seconds
        std::string message;           // for the status line (every state but None)
        std::filesystem::path setAside;  // where an unusable file went
    };
    // Reads the recovery file; an unusable one is set aside (its new name in the message).
    Found Read() const;
    // After a save or a discard: the work is in the levels file or was given up.
    void Remove() const;

private:
    std::filesystem::path levelsFile_;
    std::filesystem::path path_;
};

}  // namespace App::Editor
