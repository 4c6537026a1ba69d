// The headless input script, read from its file (a special file is refused with one error).
#include <algorithm>
#include <cstdlib>

#include "App/Script.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Fuzz::QuietLog();
    // Through a file, as --script reads it, so that special-file seeds meet the file reader.
    const auto file = Fuzz::Scratch().Path() / "script.jsonl";
    Fuzz::WriteFile(file, data, size);
    const App::Script script = App::LoadScript(file.string());
    if (!std::filesystem::is_regular_file(file) && (!script.events.empty() || script.errors.size() != 1)) std::abort();
    const bool ordered = std::is_sorted(script.events.begin(), script.events.end(),
                                        [](const App::ScriptEvent& a, const App::ScriptEvent& b) { return a.t < b.t; });
    if (!ordered) std::abort();
    return 0;
}
