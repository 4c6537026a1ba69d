// The levels file: any text is refused or accepted without a crash, a special file is refused,
// and an accepted database written out loads back.
#include <cstdlib>

#include "FuzzSupport.h"
#include "Game/Scripts/LevelsSystem/LevelsFile.h"

using Kestrel::CoveRun::LevelsFile;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Fuzz::QuietLog();
    // Through a file, as the game reads it, so that special-file seeds meet the file reader.
    const auto file = Fuzz::Scratch().Path() / "levels.json";
    Fuzz::WriteFile(file, data, size);
    const LevelsFile::Result result = LevelsFile::Load(file);
    if (result.Ok() && !std::filesystem::is_regular_file(file)) std::abort();
    if (!result.Ok()) return 0;
    const LevelsFile::Result again = LevelsFile::Parse(LevelsFile::Write(*result.database), "levels.json");
    if (!again.Ok()) std::abort();  // the game's own writing must read back
    return 0;
}
