// The levels file (data/levels.json): the levels database in JSON.
//
//   {"levelsList": [Level, ...], "items": [LevelItem, ...]}
//
// Every record is an object whose members are named exactly as the record's fields and come
// in their declared order; vectors are {"x":..,"y":..,"z":..}; enumerations are their numbers.
// A file that breaks what the game relies on is refused with one message naming the file, the
// level (index and the number the player sees) and the field. A missing member with a
// sensible default keeps the default and is reported as a warning.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Game/Scripts/LevelsSystem/LevelsDatabase.h"
#include "Platform/Json/JsonRecord.h"

namespace Kestrel::CoveRun {

class LevelsFile {
public:
    static constexpr const char* FILE_NAME = "levels.json";

    struct Result {
        std::optional<LevelsDatabase> database;  // set when the file was accepted
        // Why the file was refused, e.g. "data/levels.json: level 3 (index 2):
        // charactersList[1].waitingPercentage: must be greater than 0"; empty when accepted.
        std::string error;
        // One line per defaulted member or oddity that does not stop the game.
        std::vector<std::string> warnings;

        bool Ok() const { return database.has_value(); }
    };

    // The shipped levels file in the assets directory.
    static std::filesystem::path DefaultPath();

    // Reads and checks the file; messages name it as `path` is written. Logs every warning
    // and, when the file is refused, the error. Never throws.
    static Result Load(const std::filesystem::path& path);
    // A levels file is read only when it is a regular file of at most this size (a link to a
    // device or a huge file is refused with a reason, not read into memory).
    static constexpr std::size_t MAX_FILE_BYTES = 64u << 20;
    // The same for text already read; `fileName` names it in messages. Logs nothing.
    static Result Parse(std::string_view text, std::string_view fileName);

    // The database as the file's text: 2-space indents, members in declared order, final
    // newline. Loading the text back yields an equal database.
    static std::string Write(const LevelsDatabase& database);
    static Platform::Json::Value ToJson(const LevelsDatabase& database);
};

}  // namespace Kestrel::CoveRun
