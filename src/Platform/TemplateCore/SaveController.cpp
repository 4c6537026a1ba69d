/*
 * Holds the game's named save objects in memory, fills them from one JSON file on first use and
 * writes the whole document back on Save. All calls share one static SaveState, and those that
 * need the objects or the path go through EnsureLoaded first. Find and Add hand out objects the
 * state owns; Update triggers Save at intervals. Nothing here notices a changed value, so unless a
 * save is forced, MarkAsSaveIsRequired must be called for the change to be written.
 */
#include "Platform/TemplateCore/SaveController.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <nlohmann/json.hpp>
#include <string>

#include "Platform/Application/Paths.h"
#include "Platform/Engine/Journal.h"
#include "Platform/Engine/Log.h"
#include "Platform/Json/JsonRecord.h"
#include "Platform/Prefs/AtomicFile.h"
#include "Platform/Prefs/StoreFile.h"
#include "Platform/TemplateCore/SaveInt.h"
#include "Platform/TemplateCore/SaveString.h"

// File layout: {"format":1,"objects":{"<name>":{"type":"<kind>","value":...}}}. Entries of a kind
// this build does not know are kept and written back as they were.

namespace Platform::TemplateCore {

namespace fs = std::filesystem;
using nlohmann::json;
using Platform::Engine::Journal;
using Platform::Engine::Log;
using Platform::Json::DumpCompact;
using Platform::Prefs::AtomicFile;
using Platform::Prefs::FileResult;
using Platform::Prefs::StoreFile;
using Platform::Prefs::StoreLoadStatus;

namespace {
// The loader refuses a file with another number, so changing this also needs a path for existing
// saves.
constexpr int FORMAT = 1;
constexpr const char* LOG_PREFIX = "[Save Controller]:";

struct SaveState {
    fs::path directory;  // empty: the data directory, fixed at first use
    fs::path path;
    bool loaded = false;
    bool writeBlocked = false;  // a bad file could not be set aside, so it must not be replaced
    bool saveRequired = false;
    bool autoSave = false;
    float autoSaveInterval = SaveController::DEFAULT_AUTO_SAVE_INTERVAL;  // seconds
    float sinceAutoSave = 0.0f;                                            // seconds
    std::uint64_t writes = 0;
    std::map<std::string, std::unique_ptr<SaveObject>, std::less<>> objects;
    std::map<std::string, json, std::less<>> unknownKinds;  // name -> whole entry
    std::map<std::string, std::unique_ptr<SaveObject>> detached;  // kind clashes by "kind/name", never saved
};
SaveState& State() {
    static SaveState state;
    return state;
}

// The list of known kinds: a kind not handled here gives null, and its entries are carried along
// as raw JSON.
std::unique_ptr<SaveObject> MakeObject(std::string_view kind, const std::string& name) {
    if (kind == SaveInt::KIND) return std::make_unique<SaveInt>(name);
    if (kind == SaveString::KIND) return std::make_unique<SaveString>(name);
    return nullptr;
}

// A value kept under another numeric kind (a balance written as a float by another tool) that
// an int now asks for: the int takes it, truncated and clamped to its range, so it is saved
// again from now on. Empty for anything that is not a finite number of such a kind.
std::optional<std::int32_t> RepairedInt(const json& entry) {
    // Relies on "type" being a string and "value" being present, which the loader checked before
    // keeping the entry.
    const std::string kind = entry["type"].get<std::string>();
    if (kind != "float" && kind != "double" && kind != "long") return std::nullopt;
    const json& value = entry["value"];
    if (!value.is_number()) return std::nullopt;
    const double number = value.get<double>();
    if (!std::isfinite(number)) return std::nullopt;
    constexpr double lo = std::numeric_limits<std::int32_t>::min(), hi = std::numeric_limits<std::int32_t>::max();
    // 12.9 becomes 12, -7.8 becomes -7 and 3000000000 becomes 2147483647. The clamp must come
    // before the cast, since casting an out-of-range double to an int is undefined.
    return static_cast<std::int32_t>(std::clamp(std::trunc(number), lo, hi));
}

void EnsureLoaded() {
    SaveState& s = State();
    if (s.loaded) return;
    // Set before reading, so the file is tried once even if loading fails.
    s.loaded = true;
    s.path = (s.directory.empty() ? Platform::Application::Paths::DataDir() : s.directory) / SaveController::FILE_NAME;

    // Filled by `accept` and moved into the state only when the status is Loaded; any other
    // outcome leaves the state's maps untouched.
    decltype(s.objects) objects;
    decltype(s.unknownKinds) unknown;
    // Returns an empty string to accept the document, or the reason for refusing it. One malformed
    // entry refuses the whole document, while an unknown kind does not.
    auto accept = [&](const json& doc) -> std::string {
        if (!doc.is_object()) return "not a JSON object";
        auto format = doc.find("format");
        if (format == doc.end() || !format->is_number_integer() || format->get<long long>() != FORMAT) return "unknown format";
        auto entries = doc.find("objects");
        if (entries == doc.end() || !entries->is_object()) return "no \"objects\" object";
        for (const auto& [name, entry] : entries->items()) {
            std::string bad = "bad entry \"" + name + "\"";
            if (!entry.is_object() || !entry.contains("type") || !entry.contains("value") || !entry["type"].is_string()) return bad;
            std::unique_ptr<SaveObject> object = MakeObject(entry["type"].get<std::string>(), name);
            if (!object) {
                unknown.emplace(name, entry);
                continue;
            }
            if (!object->ValueFromJson(entry["value"])) return bad + ": not a valid " + object->Kind();
            objects.emplace(name, std::move(object));
        }
        return {};
    };
    const StoreLoadStatus status = StoreFile::Load(s.path, LOG_PREFIX, accept);
    if (status == StoreLoadStatus::Loaded) {
        s.objects = std::move(objects);
        s.unknownKinds = std::move(unknown);
    }
    s.writeBlocked = status == StoreLoadStatus::Unreadable;
}
}  // namespace

void SaveController::Init(bool autoSave, bool clearSave, float overrideTime) {
    EnsureLoaded();
    SaveState& s = State();
    s.autoSave = autoSave;
    // Zero or a negative override selects the default interval.
    s.autoSaveInterval = overrideTime > 0.0f ? overrideTime : DEFAULT_AUTO_SAVE_INTERVAL;
    s.sinceAutoSave = 0.0f;
    if (clearSave) {
        // Objects are reset in place, not erased, because callers may still hold pointers and
        // references to them. Unknown entries have no such holders and are dropped. The cleared
        // state reaches the disk with the next Save.
        for (auto& [name, object] : s.objects) object->Reset();
        s.unknownKinds.clear();
        MarkAsSaveIsRequired();
    }
}

// Sees only objects of known kinds that will be saved; a name held as a raw entry or as a detached
// object gives null.
SaveObject* SaveController::Find(std::string_view name) {
    EnsureLoaded();
    auto& objects = State().objects;
    auto it = objects.find(name);
    return it == objects.end() ? nullptr : it->second.get();
}

// Callers must use the returned reference, since the object passed in may be discarded. A name
// already in `objects` takes the detached path even when the kinds match, so call Find first.
SaveObject& SaveController::Add(std::unique_ptr<SaveObject> object) {
    EnsureLoaded();
    SaveState& s = State();
    const std::string& name = object->Name();
    const char* storedKind = nullptr;
    std::string unknownKind;
    if (auto it = s.objects.find(name); it != s.objects.end()) {
        storedKind = it->second->Kind();
    } else if (auto raw = s.unknownKinds.find(name); raw != s.unknownKinds.end()) {
        unknownKind = raw->second["type"].get<std::string>();
        storedKind = unknownKind.c_str();
    }
    // Only a raw entry can be repaired, and only for an int. A float 250.7 gives the new object
    // the value 250, the raw entry is erased, and clearing `storedKind` lets the object be added
    // normally below.
    if (storedKind && !unknownKind.empty() && std::string_view(object->Kind()) == SaveInt::KIND) {
        const auto raw = s.unknownKinds.find(name);
        if (const auto repaired = RepairedInt(raw->second)) {
            Log::Warning(std::string(LOG_PREFIX) + " \"" + name + "\" was kept as " + unknownKind + " " + DumpCompact(raw->second["value"]) +
                         "; it is repaired as the int " + std::to_string(*repaired) + " and saved as an int from now on.");
            static_cast<SaveInt&>(*object).Value = *repaired;
            s.unknownKinds.erase(raw);
            MarkAsSaveIsRequired();
            storedKind = nullptr;
        }
    }
    if (storedKind) {
        const std::string key = std::string(object->Kind()) + "/" + name;
        // A repeated request gets the first detached object with its current value, and the error
        // is logged only once per kind and name.
        if (auto it = s.detached.find(key); it != s.detached.end()) return *it->second;
        Log::Error(std::string(LOG_PREFIX) + " \"" + name + "\" is kept as " + storedKind + ", not " + object->Kind() +
                   "; this " + object->Kind() + " will not be saved.");
        return *s.detached.emplace(key, std::move(object)).first->second;
    }
    // Moving the unique_ptr leaves the object where it is, so this reference stays valid after the
    // map takes ownership.
    SaveObject& added = *object;
    s.objects.emplace(name, std::move(object));
    return added;
}

void SaveController::MarkAsSaveIsRequired() { State().saveRequired = true; }

bool SaveController::IsSaveRequired() { return State().saveRequired; }

bool SaveController::Save(bool forceSave) {
    EnsureLoaded();
    SaveState& s = State();
    // Having nothing to write counts as success.
    if (!s.saveRequired && !forceSave) return true;
    if (s.writeBlocked) {
        Log::Error(std::string(LOG_PREFIX) + " Not saving: " + s.path.string() + " could not be set aside and is left untouched.");
        return false;
    }
    json entries = json::object();
    for (const auto& [name, raw] : s.unknownKinds) entries[name] = raw;
    // Written after the raw entries, so a live object would win if both maps held the same name.
    for (const auto& [name, object] : s.objects) entries[name] = {{"type", object->Kind()}, {"value", object->ValueToJson()}};
    const json doc = {{"format", FORMAT}, {"objects", std::move(entries)}};

    // Text that is not UTF-8 is written with replacement characters rather than failing the save.
    FileResult written = AtomicFile::Write(s.path, Platform::Json::DumpPretty(doc, 2));
    if (!written) {
        Log::Error(std::string(LOG_PREFIX) + " Cannot save " + s.path.string() + ": " + written.error);
        return false;
    }
    // Cleared only after a successful write; after a failure the request stands and a later Save
    // tries again.
    s.saveRequired = false;
    s.sinceAutoSave = 0.0f;
    ++s.writes;
    Log::Info("[Save Controller]: Game is saved!");
    Journal::Record("save", {{"file", FILE_NAME}});
    return true;
}

std::uint64_t SaveController::CompletedWrites() { return State().writes; }

void SaveController::Update(float unscaledDeltaSeconds) {
    SaveState& s = State();
    if (!s.autoSave) return;
    s.sinceAutoSave += unscaledDeltaSeconds;
    if (s.sinceAutoSave < s.autoSaveInterval) return;
    // Restarted whatever Save returns, so a failing write is retried after a full interval instead
    // of on every update.
    s.sinceAutoSave = 0.0f;
    Save(false);
}

fs::path SaveController::FilePath() {
    EnsureLoaded();
    return State().path;
}

void SaveController::ResetForTests(const fs::path& directory) {
    // Destroys all save objects, so references from Find or Add die here. The next call that needs
    // data loads again from `directory`.
    State() = SaveState{};
    State().directory = directory;
}

}  // namespace Platform::TemplateCore
