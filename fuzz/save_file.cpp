// The save file as the game finds it on disk: read it, take the save objects the game uses,
// save, and check that saving what was read back changes nothing.
#include <cstdlib>
#include <sstream>

#include "FuzzSupport.h"
#include "Platform/TemplateCore/SaveController.h"
#include "Platform/TemplateCore/SaveInt.h"
#include "Platform/TemplateCore/SaveString.h"

using namespace Platform::TemplateCore;

namespace {
SaveInt& TakeObjects() {
    SaveInt& level = SaveController::GetSaveObject<SaveInt>("level");
    (void)SaveController::GetSaveObject<SaveString>("level");  // a kind clash must be handled too
    (void)SaveController::GetSaveObject<SaveString>("name");
    (void)SaveController::GetSaveObject<SaveInt>("coins");
    return level;
}

std::string SavedText() {
    std::ifstream in(SaveController::FilePath(), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Fuzz::QuietLog();
    const Fuzz::ScratchDir& dir = Fuzz::Scratch();
    dir.Clear();
    Fuzz::WriteFile(dir.Path() / SaveController::FILE_NAME, data, size);

    SaveController::ResetForTests(dir.Path());
    SaveController::Init(false, false, 0.0f);
    SaveInt& level = TakeObjects();
    if (level.Value < 1000) level.Value += 1;
    if (SaveController::Save(true)) {
        const std::string first = SavedText();
        SaveController::ResetForTests(dir.Path());
        SaveController::Init(false, false, 0.0f);
        (void)TakeObjects();
        if (!SaveController::Save(true) || SavedText() != first) std::abort();  // the save must read back as written
    }
    SaveController::ResetForTests();
    return 0;
}
