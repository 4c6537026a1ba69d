#include "App/Editor/LevelFileSession.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>

#include "App/GameTemplates.h"
#include "App/SimulationScene.h"
#include "Game/Scripts/LevelsSystem/LevelsFile.h"
#include "Platform/Engine/Log.h"
#include "Platform/Json/JsonRecord.h"
#include "Platform/Prefs/AtomicFile.h"

namespace App::Editor {

namespace fs = std::filesystem;
using Kestrel::Item;
using Kestrel::LevelItem;
using Kestrel::CoveRun::Level;
using Kestrel::CoveRun::LevelsDatabase;
using Kestrel::CoveRun::LevelsFile;
using Platform::Engine::Log;

namespace {

std::uint64_t Fnv1a(const std::string& text) {
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

FileStamp StampOfContent(const std::string& content) { return {true, content.size(), Fnv1a(content)}; }

// The game's own template for a kind, for entries that the repair left without one.
std::string GameTemplateOf(Item item) {
    for (const LevelItem& entry : GameTemplateTable()) {
        if (entry.Item() == item) return entry.ObjectTemplate();
    }
    return {};
}

// Runs the authoring repair and says what it did. Entries it adds have no template; the game
// could not build placed items of such a kind, so they get the game's own template.
void RepairTemplateTable(LevelsDatabase& database, const std::string& file, std::vector<std::string>& notes) {
    const std::vector<LevelItem> before = database.Items();
    {
        Platform::Engine::LogCapture capture(false);
        database.AddMissingItems();
        for (const auto& entry : capture.Entries()) notes.push_back(file + ": " + entry.text);
    }
    std::vector<LevelItem> items = database.Items();
    bool filled = false;
    for (LevelItem& entry : items) {
        bool existed = false;
        for (const LevelItem& old : before) existed = existed || old.Item() == entry.Item();
        if (existed && !entry.ObjectTemplate().empty()) continue;
        std::string name = GameTemplateOf(entry.Item());
        notes.push_back(file + ": items had no " + (existed ? "template" : "entry") + " for " + Kestrel::ToString(entry.Item()) +
                        "; it gets the template \"" + name + "\"");
        entry = LevelItem(entry.Item(), name, entry.GetCategory(), entry.SpawnPosition());
        filled = true;
    }
    if (filled) database = LevelsDatabase(database.LevelsList(), items);
}

// The template table as written in `document`, read leniently: duplicates and missing kinds
// are what the repair is for. None when there is no readable table.
std::optional<std::vector<LevelItem>> ReadTableLeniently(const nlohmann::json& document) {
    if (!document.is_object() || !document.contains("items") || !document["items"].is_array()) return std::nullopt;
    std::vector<LevelItem> items;
    for (const auto& entry : document["items"]) {
        if (!entry.is_object() || !entry.contains("item") || !entry["item"].is_number_integer()) return std::nullopt;
        const auto kind = Kestrel::ItemFromInt(entry["item"].get<std::int32_t>());
        if (!kind) return std::nullopt;
        std::string objectTemplate;
        if (entry.contains("objectTemplate") && entry["objectTemplate"].is_string()) objectTemplate = entry["objectTemplate"].get<std::string>();
        items.push_back(LevelItem(*kind, objectTemplate, LevelItem::CategoryOf(*kind), {}));
    }
    return items;
}

// A file the loader refuses only for its template table (two entries for one kind, or placed
// items of a kind without one) is still opened: its levels are read against the game's table,
// then its own table is repaired.
std::optional<LevelsDatabase> OpenWithRepairableTable(const std::string& text, const std::string& file) {
    nlohmann::json document = nlohmann::json::parse(text, nullptr, false);
    const auto items = ReadTableLeniently(document);
    if (!items) return std::nullopt;
    nlohmann::json table = nlohmann::json::parse(LevelsFile::Write(LevelsDatabase({}, GameTemplateTable())), nullptr, false);
    document["items"] = table["items"];
    LevelsFile::Result parsed = LevelsFile::Parse(Platform::Json::DumpCompact(document), file);
    if (!parsed.Ok()) return std::nullopt;
    return LevelsDatabase(parsed.database->LevelsList(), *items);
}

Level EmptyLevel() { return Level({}, {0.0f, 0.0f, -6.0f}, {}, {}, {}, {}, Level::DEFAULT_MAX_WAITING_DURATION); }

}  // namespace

FileStamp LevelFileSession::StampOf(const fs::path& path) {
    const Platform::Prefs::ReadResult read = Platform::Prefs::AtomicFile::Read(path);
    if (!read.ok) return {};
    return StampOfContent(read.content);
}

LevelFileSession::OpenResult LevelFileSession::Open(const fs::path& path) {
    OpenResult result;
    LevelFileSession session;
    session.path_ = path;
    const std::string file = path.string();
    const Platform::Prefs::ReadResult read = Platform::Prefs::AtomicFile::Read(path);
    if (!read.ok && read.missing) {
        session.database_ = LevelsDatabase({EmptyLevel()}, GameTemplateTable());
        session.notes_.push_back(file + ": a new levels file (it is written at the first save)");
    } else if (!read.ok) {
        result.error = file + ": cannot be read: " + read.error;
        return result;
    } else {
        LevelsFile::Result parsed = LevelsFile::Parse(read.content, file);
        if (parsed.Ok()) {
            session.notes_ = parsed.warnings;
            session.database_ = std::move(*parsed.database);
        } else if (auto repairable = OpenWithRepairableTable(read.content, file)) {
            session.notes_.push_back(parsed.error + " (the editor repairs the template table; the next save writes the repair)");
            session.database_ = std::move(*repairable);
        } else {
            result.error = parsed.error;
            return result;
        }
        session.opened_ = StampOfContent(read.content);
    }
    RepairTemplateTable(session.database_, file, session.notes_);
    for (const auto& note : session.notes_) Log::Warning(note);
    result.session = std::move(session);
    return result;
}

LevelFileSession::SaveResult LevelFileSession::Save(const LevelsDatabase& database) {
    const std::string file = path_.string();
    const std::string text = LevelsFile::Write(database);
    // Nothing the game would refuse is ever written.
    const LevelsFile::Result check = LevelsFile::Parse(text, file);
    if (!check.Ok()) return {SaveStatus::Refused, "Not saved: " + check.error};

    const FileStamp onDisk = StampOf(path_);
    if (onDisk != opened_) {
        if (!overwriteArmed_ || *overwriteArmed_ != onDisk) {
            overwriteArmed_ = onDisk;
            const std::string what = onDisk.exists ? (opened_.exists ? "changed on disk" : "was created by someone else")
                                                   : "was deleted";
            return {SaveStatus::ChangedOnDisk, "Not saved: " + file + " " + what +
                                                   " since the editor opened it. Save again to overwrite it with the editor's levels."};
        }
    }

    struct stat info {};
    const bool exists = ::stat(path_.c_str(), &info) == 0;
    // A file without write permission is read-only to the designer even where the system
    // would let this process write it (as the superuser): replacing it would defeat the mark.
    if (exists && ((info.st_mode & 0222) == 0 || ::access(path_.c_str(), W_OK) != 0)) {
        return {SaveStatus::ReadOnly, "Not saved: " + file + " is read-only. Nothing was written; make it writable or save with --levels to another file."};
    }
    const fs::path dir = path_.parent_path().empty() ? fs::path(".") : path_.parent_path();
    if (::access(dir.c_str(), W_OK) != 0) {
        return {SaveStatus::ReadOnly,
                "Not saved: the folder " + dir.string() + " cannot be written (" + std::strerror(errno) + "). Nothing was written."};
    }

    const Platform::Prefs::FileResult written = Platform::Prefs::AtomicFile::Write(path_, text);
    if (!written.ok) return {SaveStatus::Failed, "Not saved: " + written.error + ". The file on disk is as it was."};
    // The temporary file was private; the levels file keeps the permissions it had.
    const mode_t mode = exists ? (info.st_mode & 07777) : 0644;
    if (::chmod(path_.c_str(), mode) != 0) Log::Warning(file + ": saved, but its permissions could not be restored: " + std::strerror(errno));

    opened_ = StampOfContent(text);
    overwriteArmed_.reset();
    database_ = database;
    Log::Info("[Level Editor] Saved " + std::to_string(database.LevelsAmount()) + " levels to " + file);
    return {SaveStatus::Saved, "Saved " + std::to_string(database.LevelsAmount()) + " levels to " + file};
}

}  // namespace App::Editor
