// The levels file: any text is refused or accepted without a crash, and an accepted database
// written out loads back.
#include <cstdlib>

#include "FuzzSupport.h"
#include "LevelsSystem/LevelsFile.h"

using Kestrel::CoveRun::LevelsFile;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Fuzz::QuietLog();
    const LevelsFile::Result result = LevelsFile::Parse(Fuzz::Text(data, size), "levels.json");
    if (!result.Ok()) return 0;
    const LevelsFile::Result again = LevelsFile::Parse(LevelsFile::Write(*result.database), "levels.json");
    if (!again.Ok()) std::abort();  // the game's own writing must read back
    return 0;
}
