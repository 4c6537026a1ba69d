// One persistent key-value preferences file ("prefs.json" in a directory). Each key holds one
// value of one type (32-bit int, 64-bit int, float, text); setting a key with another type
// replaces it. Changes live in memory until Save(), which writes atomically and only when
// something changed. Main thread only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace Platform::Prefs {

class PrefsStore {
public:
    static constexpr const char* FILE_NAME = "prefs.json";

    // Binds to `directory`/prefs.json; nothing is read until Load().
    explicit PrefsStore(std::filesystem::path directory);

    // Replaces the values in memory with the file's. A missing file gives an empty store; a bad
    // one is logged, set aside and gives an empty store. Returns false only for a bad file.
    bool Load();
    // Writes the file when something changed since the last Load or Save. Returns false when the
    // write failed (logged; the changes stay pending) or the bad file could not be set aside.
    bool Save();

    // Getters return `defaultValue` for a missing key or a key of another type.
    int32_t GetInt(std::string_view key, int32_t defaultValue = 0) const;
    int64_t GetLong(std::string_view key, int64_t defaultValue = 0) const;  // e.g. Unix seconds
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;

    void SetInt(std::string_view key, int32_t value);
    void SetLong(std::string_view key, int64_t value);
    // Non-finite floats have no JSON form: they are refused with a warning.
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);

    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

    bool HasUnsavedChanges() const { return dirty_; }
    const std::filesystem::path& FilePath() const { return path_; }

private:
    using Value = std::variant<int32_t, int64_t, float, std::string>;
    template <typename T>
    const T* Find(std::string_view key) const;
    void Put(std::string_view key, Value value);

    std::filesystem::path path_;
    std::map<std::string, Value, std::less<>> values_;
    bool dirty_ = false;
    bool writeBlocked_ = false;  // a bad file could not be set aside, so it must not be replaced
};

}  // namespace Platform::Prefs
