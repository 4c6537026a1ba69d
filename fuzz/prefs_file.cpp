// The preferences file as the game finds it on disk: read it, use every key it holds, save it
// and read the saved file back.
#include <cstdlib>

#include "FuzzSupport.h"
#include "Platform/Prefs/PrefsStore.h"

using Platform::Prefs::PrefsStore;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Fuzz::QuietLog();
    const Fuzz::ScratchDir& dir = Fuzz::Scratch();
    dir.Clear();
    Fuzz::WriteFile(dir.Path() / PrefsStore::FILE_NAME, data, size);

    PrefsStore store(dir.Path());
    const bool loaded = store.Load();
    for (const char* key : {"level", "coins", "sound", "name", ""}) {
        (void)store.GetInt(key, 1);
        (void)store.GetLong(key, 2);
        (void)store.GetFloat(key, 3.0f);
        (void)store.GetString(key, "x");
    }
    store.SetInt("fuzz", 1);
    if (!store.Save()) return 0;  // a bad file that could not be set aside blocks the write

    PrefsStore reread(dir.Path());
    if (!reread.Load()) std::abort();  // what the store wrote must read back
    if (loaded && reread.GetInt("fuzz") != 1) std::abort();
    return 0;
}
