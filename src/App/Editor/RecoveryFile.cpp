/*
 * Saves the editor's unsaved levels as a JSON document and later decides whether that document may
 * be offered again. Both directions go through LevelsFile, so recovered levels must pass its
 * parser. Read checks in order that the file can be read, has the right shape, holds acceptable
 * levels and is not out of date; the first failed check moves the file aside and ends the read.
 * The object keeps only two paths, so each call works from what is on disk.
 */
#include "App/Editor/RecoveryFile.h"

#include <sys/stat.h>

#include <chrono>
#include <ctime>
#include <nlohmann/json.hpp>
#include <system_error>

#include "Game/Scripts/LevelsSystem/LevelsFile.h"
#include "Platform/Engine/Log.h"
#include "Platform/Prefs/AtomicFile.h"

namespace App::Editor {

namespace fs = std::filesystem;
using Kestrel::CoveRun::LevelsDatabase;
using Kestrel::CoveRun::LevelsFile;
using RecoveryJson = nlohmann::ordered_json;

namespace {

std::int64_t UnixNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// The levels file's modification time in Unix seconds; none when it does not exist.
std::optional<std::int64_t> ModifiedAt(const fs::path& file) {
    struct stat info {};
    // Any stat failure counts as no time, not just a missing file; Read then skips its age check
    // and can still offer the work.
    if (::stat(file.c_str(), &info) != 0) return std::nullopt;
    return static_cast<std::int64_t>(info.st_mtime);
}

std::string LocalTime(std::int64_t unix) {
    const std::time_t t = static_cast<std::time_t>(unix);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M", &tm);
    return buffer;
}

}  // namespace

RecoveryFile::RecoveryFile(fs::path levelsFile) : levelsFile_(std::move(levelsFile)), path_(PathFor(levelsFile_)) {}

fs::path RecoveryFile::PathFor(const fs::path& levelsFile) {
    fs::path p = levelsFile;
    // Appends to the file name itself; the / operator would make a path inside it instead.
    p += ".recovery";
    return p;
}

bool RecoveryFile::Exists() const {
    // With an error code the check does not throw; a failed lookup reads as false.
    std::error_code ec;
    return fs::exists(path_, ec);
}

RecoveryFile::Written RecoveryFile::Write(const LevelsDatabase& database, int currentLevel) const {
    RecoveryJson doc;
    doc["recoveryOf"] = levelsFile_.filename().string();
    doc["writtenAt"] = UnixNow();
    doc["level"] = currentLevel;
    // The levels are parsed back from text so that they nest as an object, which Read requires,
    // and not as one long string.
    doc["levels"] = RecoveryJson::parse(LevelsFile::Write(database));
    const auto written = Platform::Prefs::AtomicFile::Write(path_, doc.dump(1) + "\n");
    if (!written.ok) return {false, written.error};
    return {true, {}};
}

RecoveryFile::Found RecoveryFile::Read() const {
    Found found;
    const auto read = Platform::Prefs::AtomicFile::Read(path_);
    // No file is the normal case: the state stays None, with no message and nothing set aside.
    if (!read.ok && read.missing) return found;
    const std::string name = path_.string();
    // Shared exit for every rejection. If the move fails, setAside holds the original path. It
    // runs before the database is filled in, so a rejected result carries none.
    auto unusable = [&](Found::State state, const std::string& why) {
        found.state = state;
        const auto aside = Platform::Prefs::AtomicFile::SetAside(path_);
        found.setAside = aside.ok ? aside.path : path_;
        found.message = why + (aside.ok ? " It was kept as " + aside.path.string() + "." : " It was left where it is.");
        Platform::Engine::Log::Warning("[Level Editor] " + found.message);
        return found;
    };
    if (!read.ok) return unusable(Found::State::Corrupt, "The recovery file " + name + " cannot be read (" + read.error + "), so it is not offered.");
    // With exceptions turned off, broken JSON comes back as a discarded value, tested next.
    const RecoveryJson doc = RecoveryJson::parse(read.content, nullptr, false);
    // Each contains test must precede its lookup, because operator[] on a const document may not
    // be given an absent key.
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("levels") || !doc["levels"].is_object() ||
        !doc.contains("writtenAt") || !doc["writtenAt"].is_number_integer()) {
        return unusable(Found::State::Corrupt, "The recovery file " + name + " is damaged (not the editor's unsaved work), so it is not offered.");
    }
    LevelsFile::Result parsed = LevelsFile::Parse(doc["levels"].dump(), name);
    if (!parsed.Ok()) {
        return unusable(Found::State::Corrupt, "The recovery file " + name + " holds levels the game would refuse (" + parsed.error +
                                                   "), so it is not offered.");
    }
    found.writtenAt = doc["writtenAt"].get<std::int64_t>();
    // Both times are whole seconds and only a strictly newer levels file wins: work written at
    // 1000 is stale if the file changed at 1001, but usable at 1000.
    if (const auto modified = ModifiedAt(levelsFile_); modified && *modified > found.writtenAt) {
        return unusable(Found::State::Stale, "The recovery file " + name + " (" + LocalTime(found.writtenAt) + ") is older than " +
                                                 levelsFile_.string() + ", which was saved since (" + LocalTime(*modified) +
                                                 "), so it is not offered.");
    }
    found.state = Found::State::Usable;
    found.database = std::move(*parsed.database);
    const int levels = found.database->LevelsAmount();
    found.level = doc.contains("level") && doc["level"].is_number_integer() ? doc["level"].get<int>() : 0;
    // The level is a zero-based index, so with 3 levels a stored 3 falls back to 0.
    if (found.level < 0 || found.level >= levels) found.level = 0;
    found.message = "Unsaved work from " + LocalTime(found.writtenAt) + " was found in " + name + " (" + std::to_string(levels) +
                    (levels == 1 ? " level)." : " levels).");
    return found;
}

void RecoveryFile::Remove() const {
    std::error_code ec;
    fs::remove(path_, ec);
}

}  // namespace App::Editor
