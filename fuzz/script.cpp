// The headless input script.
#include <algorithm>
#include <cstdlib>

#include "App/Script.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Fuzz::QuietLog();
    const App::Script script = App::ParseScript(Fuzz::Text(data, size));
    const bool ordered = std::is_sorted(script.events.begin(), script.events.end(),
                                        [](const App::ScriptEvent& a, const App::ScriptEvent& b) { return a.t < b.t; });
    if (!ordered) std::abort();
    return 0;
}
