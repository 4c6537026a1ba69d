// The game's preferences, reachable from anywhere as `Prefs::GetInt("key", 0)`. Backed by one
// PrefsStore over prefs.json in the data directory; the app calls Open() once the command line
// has fixed the data directory, and Save() when it loses focus or closes. Main thread only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "Platform/Prefs/PrefsStore.h"

namespace Platform::Prefs {

class Prefs {
public:
    // Points the shared store at `directory` and loads it (unsaved changes of a previous
    // store are saved first). Without a call, the first use opens Paths::DataDir().
    static void Open(const std::filesystem::path& directory);
    static PrefsStore& Instance();

    static bool Load() { return Instance().Load(); }
    static bool Save() { return Instance().Save(); }

    static int32_t GetInt(std::string_view key, int32_t defaultValue = 0) { return Instance().GetInt(key, defaultValue); }
    static int64_t GetLong(std::string_view key, int64_t defaultValue = 0) { return Instance().GetLong(key, defaultValue); }
    static float GetFloat(std::string_view key, float defaultValue = 0.0f) { return Instance().GetFloat(key, defaultValue); }
    static std::string GetString(std::string_view key, std::string_view defaultValue = {}) { return Instance().GetString(key, defaultValue); }

    static void SetInt(std::string_view key, int32_t value) { Instance().SetInt(key, value); }
    static void SetLong(std::string_view key, int64_t value) { Instance().SetLong(key, value); }
    static void SetFloat(std::string_view key, float value) { Instance().SetFloat(key, value); }
    static void SetString(std::string_view key, std::string_view value) { Instance().SetString(key, value); }

    static bool HasKey(std::string_view key) { return Instance().HasKey(key); }
    static void DeleteKey(std::string_view key) { Instance().DeleteKey(key); }
    static void DeleteAll() { Instance().DeleteAll(); }

    // Drops the shared store without saving; the next use opens afresh.
    static void ResetForTests();
};

}  // namespace Platform::Prefs
