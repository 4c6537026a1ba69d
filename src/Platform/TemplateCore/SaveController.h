// The template core's save store: named save objects (SaveInt, SaveString) kept in "save.json"
// in the data directory. Values change in memory; the file is written by Save(), atomically,
// only when a save was marked as required (or forced). A file that cannot be read is logged and
// set aside, and the store starts from defaults. Main thread only.
//
//     SaveController::Init(false, false, -1);
//     SaveInt& level = SaveController::GetSaveObject<SaveInt>("Level Number");
//     level.Value += 1;
//     SaveController::MarkAsSaveIsRequired();
//     SaveController::Save();  // "[Save Controller]: Game is saved!"
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>
#include <type_traits>

#include "Platform/TemplateCore/SaveObject.h"

namespace Platform::TemplateCore {

class SaveController {
public:
    static constexpr const char* FILE_NAME = "save.json";
    static constexpr float DEFAULT_AUTO_SAVE_INTERVAL = 60.0f;  // seconds of unscaled time

    // Loads the file on first use. `autoSave` makes Update() save a marked store every
    // `overrideTime` seconds (DEFAULT_AUTO_SAVE_INTERVAL when not positive). `clearSave` resets
    // every object to its new-player value and marks a save, so the next Save() replaces the file.
    // Calling it again keeps the values in memory (they may hold changes not yet saved).
    static void Init(bool autoSave, bool clearSave, float overrideTime);

    // The object named `name`, created with its stored value (or the default) on first request.
    // The reference stays valid until ResetForTests. A name already used by another kind is an
    // error: it is logged and a detached object is returned whose value is never saved, so the
    // stored value is kept.
    template <typename T>
    static T& GetSaveObject(std::string_view name);

    static void MarkAsSaveIsRequired();
    static bool IsSaveRequired();

    // Writes every object when a save is required or `forceSave` is set, then logs
    // "[Save Controller]: Game is saved!". Returns false when the write failed (logged; the save
    // stays required), true otherwise, including when there was nothing to write.
    static bool Save(bool forceSave = false);

    // Files written by Save() since the store was loaded: tells a save that wrote apart from one
    // that found nothing to write.
    static std::uint64_t CompletedWrites();

    // Counts unscaled seconds towards the automatic save; does nothing when it is off.
    static void Update(float unscaledDeltaSeconds);

    static std::filesystem::path FilePath();

    // Forgets every object and setting without saving (references go stale). The next use reads
    // `directory`/save.json, or the data directory's when `directory` is empty.
    static void ResetForTests(const std::filesystem::path& directory = {});

private:
    static SaveObject* Find(std::string_view name);
    static SaveObject& Add(std::unique_ptr<SaveObject> object);
};

template <typename T>
T& SaveController::GetSaveObject(std::string_view name) {
    static_assert(std::is_base_of_v<SaveObject, T>, "save objects derive from SaveObject");
    if (SaveObject* existing = Find(name)) {
        if (T* same = dynamic_cast<T*>(existing)) return *same;
    }
    return static_cast<T&>(Add(std::make_unique<T>(std::string(name))));
}

}  // namespace Platform::TemplateCore
