/*
 * Turns the levels file into a LevelsDatabase and back. Load reads the bytes and logs the outcome,
 * while Parse does the work without logging: it parses the JSON, fills records through one Read
 * function per type, then checks references across the whole document. Problems collect in a
 * shared report instead of stopping the reading; any error means no database, whereas warnings
 * accompany a usable one. The Json functions below write the same keys the Read functions expect,
 * so the two sides must change together.
 */
#include "Game/Scripts/LevelsSystem/LevelsFile.h"

#include <utility>

#include "Platform/Application/Paths.h"
#include "Platform/Engine/Log.h"
#include "Platform/Prefs/AtomicFile.h"

namespace Kestrel::CoveRun {

namespace fs = std::filesystem;
using Kestrel::CharacterSave;
using Kestrel::Item;
using Kestrel::ItemSave;
using Kestrel::LevelItem;
using Platform::Engine::Log;
using Platform::Engine::Vector3;
using Platform::Json::Missing;
using Platform::Json::ObjectReader;
using Platform::Json::ObjectWriter;
using Platform::Json::Value;

namespace {

// Used for reading, writing and building problem paths; Describe also recognises a level's path by
// this name.
constexpr std::string_view LEVELS_LIST = "levelsList";
constexpr std::string_view ITEMS = "items";
// Below this a linear route has no direction (the route generator's own threshold).
constexpr float MIN_LINEAR_ROUTE_LENGTH = 0.00001f;

// ---- Reading -------------------------------------------------------------------------------

void RequirePositive(const ObjectReader& r, std::string_view name, float value, bool wasRead) {
    // Written as !(value > 0) so that NaN is refused along with zero and negatives. A value that
    // was not read is skipped, leaving its absence to the Missing policy.
    if (wasRead && !(value > 0.0f)) r.Error(name, "must be greater than 0");
}

void ReadItemSave(const ObjectReader& r, ItemSave& save) {
    Item type = save.Type();
    // The locals start from the record's current values, so a member the reader leaves untouched
    // keeps its default, such as a scale of one.
    Vector3 position = save.Position(), rotation = save.Rotation(), scale = save.Scale();
    r.ReadEnum("type", type, Missing::Refuse, Kestrel::ItemFromInt, "item kind");
    r.ReadVector3("position", position, Missing::Refuse);
    r.ReadVector3("rotation", rotation, Missing::Warn);
    r.ReadVector3("scale", scale, Missing::Warn);
    save = ItemSave(type, position, rotation, scale);
}

void ReadCharacterSave(const ObjectReader& r, CharacterSave& save) {
    ItemSave itemSave;
    r.ReadRecord("itemSave", itemSave, Missing::Refuse, ReadItemSave);
    // No default: a zero share drowns the swimmer before its run starts.
    float waiting = save.WaitingPercentage();
    // Read before the check: the order in which a call's arguments are evaluated is unspecified.
    const bool haveWaiting = r.ReadFloat("waitingPercentage", waiting, Missing::Refuse);
    RequirePositive(r, "waitingPercentage", waiting, haveWaiting);
    save.SetItemSave(itemSave);
    save.SetWaitingPercentage(waiting);
}

void ReadMovingObstacleSave(const ObjectReader& r, MovingObstacleSave& save) {
    // The type comes first because it decides which of the route members below are required.
    r.ReadEnum("type", save.type, Missing::Warn, MovingObstacleTypeFromInt, "moving obstacle type");
    const bool haveSpeed = r.ReadFloat("movementSpeed", save.movementSpeed, Missing::Warn);
    RequirePositive(r, "movementSpeed", save.movementSpeed, haveSpeed);
    // The members of the other route shape are not used, so they may be left out.
    const bool linear = save.type == MovingObstacleType::Linear;
    // A linear route must give both end points and may omit the circle's members. A circular route
    // must give its centre, gets a warning for a missing radius, and may omit the end points.
    const Missing forLinear = linear ? Missing::Refuse : Missing::Allow;
    const Missing forCircle = linear ? Missing::Allow : Missing::Warn;
    const bool haveStart = r.ReadVector3("linearMovementStartPosition", save.linearMovementStartPosition, forLinear);
    const bool haveFinish = r.ReadVector3("linearMovementFinishPosition", save.linearMovementFinishPosition, forLinear);
    // The spelling of the "circlar" keys is part of the file format and matches the writer;
    // changing it on one side would make saved circular routes unreadable.
    r.ReadVector3("circlarMovementCenter", save.circlarMovementCenter, linear ? Missing::Allow : Missing::Refuse);
    const bool haveRadius = r.ReadFloat("circlarMovementRadius", save.circlarMovementRadius, forCircle);
    r.ReadBool("loopedMovement", save.loopedMovement, Missing::Warn);
    r.ReadBool("inverseDirection", save.inverseDirection, Missing::Warn);

    // Both ends must have been read, or the comparison would involve defaults. Ends 0.000005 apart
    // are refused, and the negated test also catches a NaN distance.
    if (linear && haveStart && haveFinish &&
        !(Vector3::Distance(save.linearMovementStartPosition, save.linearMovementFinishPosition) > MIN_LINEAR_ROUTE_LENGTH)) {
        r.Error("linearMovementFinishPosition", "must differ from linearMovementStartPosition");
    }
    // A defaulted radius is 1; one read from the file must be usable.
    if (!linear) RequirePositive(r, "circlarMovementRadius", save.circlarMovementRadius, haveRadius);
}

void ReadLevel(const ObjectReader& r, Level& level) {
    // Level has no setters, so the members are gathered in locals and the level is built whole at
    // the end.
    Vector3 startPoint;
    std::vector<CharacterSave> characters;
    std::vector<MovingObstacleSave> obstacles;
    std::vector<ItemSave> items;
    float maxWaitingDuration = Level::DEFAULT_MAX_WAITING_DURATION;

    r.ReadVector3("startPoint", startPoint, Missing::Refuse);
    const bool haveCharacters = r.ReadRecordArray("charactersList", characters, Missing::Warn, ReadCharacterSave);
    r.ReadRecordArray("movingObstaclesList", obstacles, Missing::Warn, ReadMovingObstacleSave);
    r.ReadRecordArray("itemsList", items, Missing::Warn, ReadItemSave);
    const bool haveWaitingDuration = r.ReadFloat("maxWaitingDuration", maxWaitingDuration, Missing::Warn);
    RequirePositive(r, "maxWaitingDuration", maxWaitingDuration, haveWaitingDuration);
    // Warns for an empty list and for an absent key. If the key is present but the list could not
    // be read, this warning is held back.
    if (characters.empty() && (haveCharacters || !r.Has("charactersList"))) r.Warning("charactersList", "no swimmers: the level can never be won");

    // The constructor takes the items list first, unlike the file's order, and the two zero
    // vectors fill its unused camera parameters.
    level = Level(std::move(items), startPoint, std::move(characters), std::move(obstacles), Vector3(), Vector3(),
                  maxWaitingDuration);
}

void ReadLevelItem(const ObjectReader& r, LevelItem& entry) {
    Item item = entry.Item();
    std::string objectTemplate = entry.ObjectTemplate();
    // The kind must be read before the category, whose default depends on it: a Rock entry without
    // a category gets Category::Item.
    const bool haveItem = r.ReadEnum("item", item, Missing::Refuse, Kestrel::ItemFromInt, "item kind");
    r.ReadString("objectTemplate", objectTemplate, Missing::Warn);
    // Editor-only members: a sensible default is the kind's own group and the origin.
    LevelItem::Category category = haveItem ? LevelItem::CategoryOf(item) : entry.GetCategory();
    Vector3 spawnPosition = entry.SpawnPosition();
    r.ReadEnum("category", category, Missing::Warn, LevelItem::CategoryFromInt, "category");
    r.ReadVector3("spawnPosition", spawnPosition, Missing::Warn);
    entry = LevelItem(item, std::move(objectTemplate), category, spawnPosition);
}

// Checks that need the whole document: one template entry per kind, and every placed item
// of a kind that has a template to build it from.
void CheckReferences(const std::vector<Level>& levels, const std::vector<LevelItem>& items,
                     Platform::Json::Report& report) {
    for (std::size_t i = 0; i < items.size(); ++i) {
        // Looking just at earlier entries reports each duplicate once, against the first of its
        // kind. Coins at 0, 2 and 4 give errors for 2 and 4, both naming 0.
        for (std::size_t j = 0; j < i; ++j) {
            if (items[j].Item() == items[i].Item()) {
                report.AddError(Platform::Json::ElementPath(ITEMS, i) + ".item",
                                "a second template entry for " + Kestrel::ToString(items[i].Item()) + " (the first is " +
                                    Platform::Json::ElementPath(ITEMS, j) + ")");
                break;
            }
        }
    }
    for (std::size_t l = 0; l < levels.size(); ++l) {
        const auto& placed = levels[l].ItemsList();
        for (std::size_t k = 0; k < placed.size(); ++k) {
            const std::string path =
                Platform::Json::ElementPath(Platform::Json::ElementPath(LEVELS_LIST, l) + ".itemsList", k) + ".type";
            const Item type = placed[k].Type();
            const std::string name = Kestrel::ToString(type);
            if (!Kestrel::IsPlacedItemKind(type)) {
                report.AddError(path, name + " is not a placed item kind: it has a list of its own");
                // A Character in itemsList, for instance, gets this one error and no further
                // complaint about its template.
                continue;
            }
            const LevelItem* entry = nullptr;
            for (const LevelItem& candidate : items) {
                if (candidate.Item() == type) {
                    entry = &candidate;
                    break;
                }
            }
            // Templates are demanded only for kinds that a level places. An entry with an empty
            // template is accepted while unused, which is the state AddMissingItems leaves new
            // entries in.
            if (!entry) {
                report.AddError(path, name + " has no template entry in items");
            } else if (entry->ObjectTemplate().empty()) {
                report.AddError(path, "the template entry of " + name + " in items has no objectTemplate");
            }
        }
    }
}

// "levelsList[2].charactersList[1].x" -> "level 3 (index 2): charactersList[1].x"; other paths
// are kept as they are.
std::string Describe(const Platform::Json::Problem& problem) {
    const std::string& path = problem.path;
    const std::string prefix = std::string(LEVELS_LIST) + "[";
    // rfind with position 0 can match only at the start, making this a prefix test.
    if (path.rfind(prefix, 0) == 0) {
        const auto close = path.find(']', prefix.size());
        if (close != std::string::npos) {
            const std::string digits = path.substr(prefix.size(), close - prefix.size());
            // Relies on the path holding a plain decimal index between the brackets; std::stoll
            // throws on text that does not start with a number.
            const long long index = std::stoll(digits);
            std::string text = "level " + std::to_string(index + 1) + " (index " + digits + "): ";
            std::string rest = path.substr(close + 1);
            // Removes the dot that joined the level to its member. A problem with the level
            // itself, "levelsList[2]", leaves nothing here and reads "level 3 (index 2): " plus
            // the message.
            if (!rest.empty() && rest[0] == '.') rest.erase(0, 1);
            if (!rest.empty()) text += rest + ": ";
            return text + problem.message;
        }
    }
    return problem.Text();
}

// ---- Writing -------------------------------------------------------------------------------

Value ItemSaveJson(const ItemSave& s) {
    return ObjectWriter()
        .WriteEnum("type", s.Type())
        .WriteVector3("position", s.Position())
        .WriteVector3("rotation", s.Rotation())
        .WriteVector3("scale", s.Scale())
        .Take();
}

Value CharacterSaveJson(const CharacterSave& s) {
    return ObjectWriter()
        .WriteRecord("itemSave", ItemSaveJson(s.ItemSave()))
        .WriteFloat("waitingPercentage", s.WaitingPercentage())
        .Take();
}

Value MovingObstacleSaveJson(const MovingObstacleSave& s) {
    // Members of both route shapes are written whatever the type, so the unused shape's values
    // survive saving and loading.
    return ObjectWriter()
        .WriteEnum("type", s.type)
        .WriteFloat("movementSpeed", s.movementSpeed)
        .WriteVector3("linearMovementStartPosition", s.linearMovementStartPosition)
        .WriteVector3("linearMovementFinishPosition", s.linearMovementFinishPosition)
        .WriteVector3("circlarMovementCenter", s.circlarMovementCenter)
        .WriteFloat("circlarMovementRadius", s.circlarMovementRadius)
        .WriteBool("loopedMovement", s.loopedMovement)
        .WriteBool("inverseDirection", s.inverseDirection)
        .Take();
}

Value LevelJson(const Level& level) {
    return ObjectWriter()
        .WriteVector3("startPoint", level.StartPoint())
        .WriteRecordArray("charactersList", level.CharactersList(), CharacterSaveJson)
        .WriteRecordArray("movingObstaclesList", level.MovingObstaclesList(), MovingObstacleSaveJson)
        .WriteRecordArray("itemsList", level.ItemsList(), ItemSaveJson)
        .WriteFloat("maxWaitingDuration", level.MaxWaitingDuration())
        .Take();
}

Value LevelItemJson(const LevelItem& entry) {
    // The template name is written even when empty, so an entry without a template keeps its key
    // in the file.
    return ObjectWriter()
        .WriteEnum("item", entry.Item())
        .WriteString("objectTemplate", entry.ObjectTemplate())
        .WriteEnum("category", entry.GetCategory())
        .WriteVector3("spawnPosition", entry.SpawnPosition())
        .Take();
}

}  // namespace

fs::path LevelsFile::DefaultPath() { return Platform::Application::Paths::AssetsDir() / FILE_NAME; }

LevelsFile::Result LevelsFile::Parse(std::string_view text, std::string_view fileName) {
    Result result;
    const std::string file(fileName);
    // Drops any database and returns a copy of the result, including the warnings collected so
    // far.
    auto refuse = [&](const std::string& why) {
        result.database.reset();
        result.error = file + ": " + why;
        return result;
    };

    std::string parseError;
    const std::optional<Value> document = Platform::Json::Parse(text, parseError);
    if (!document) return refuse("not valid JSON: " + parseError);

    Platform::Json::Report report;
    std::vector<Level> levels;
    std::vector<LevelItem> items;
    // The root path is empty so that problem paths begin with the list's name, which Describe
    // looks for.
    const ObjectReader root(*document, "", report);
    if (root.IsObject()) {
        const bool haveLevels = root.ReadRecordArray(LEVELS_LIST, levels, Missing::Refuse, ReadLevel);
        root.ReadRecordArray(ITEMS, items, Missing::Refuse, ReadLevelItem);
        // GetLevelByIndex takes the index modulo the number of levels, so an empty list must not
        // get through. The flag limits this message to a list that was actually read.
        if (haveLevels && levels.empty()) root.Error(LEVELS_LIST, "must hold at least one level");
        // Skipped after any earlier error, because partly read records would produce misleading
        // follow-on errors.
        if (!report.HasErrors()) CheckReferences(levels, items, report);
    }

    // Warnings are copied before the error check, so a refused file still delivers them.
    for (const auto& warning : report.Warnings()) result.warnings.push_back(file + ": " + Describe(warning));
    // The caller gets the first error alone, even if the report holds several.
    if (report.HasErrors()) return refuse(Describe(report.Errors().front()));
    // The vectors are moved from here, so this must come after CheckReferences has used them.
    result.database.emplace(std::move(levels), std::move(items));
    return result;
}

// Read failures and parse failures end in the same Result, so a caller needs to test just Ok().
// The path leads each message, and warnings are logged before the error.
LevelsFile::Result LevelsFile::Load(const fs::path& path) {
    const Platform::Prefs::ReadResult read = Platform::Prefs::AtomicFile::Read(path, MAX_FILE_BYTES);
    Result result;
    if (!read.ok) {
        result.error = path.string() + ": cannot be read: " + read.reason;
    } else {
        result = Parse(read.content, path.string());
    }
    for (const auto& warning : result.warnings) Log::Warning(warning);
    if (!result.Ok()) Log::Error(result.error);
    return result;
}

// Writes the database as it stands, without the checks Parse makes: one with no levels can be
// written but is refused when read back.
Value LevelsFile::ToJson(const LevelsDatabase& database) {
    return ObjectWriter()
        .WriteRecordArray(LEVELS_LIST, database.LevelsList(), LevelJson)
        .WriteRecordArray(ITEMS, database.Items(), LevelItemJson)
        .Take();
}

std::string LevelsFile::Write(const LevelsDatabase& database) {
    return Platform::Json::DumpPretty(ToJson(database), 2);
}

}  // namespace Kestrel::CoveRun
