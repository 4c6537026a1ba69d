// The start-up's own small rules: which ad unit ids pass, the target frame rate from the
// display, and the order in which the start-up modules make their components.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Kestrel Core/Modules/Initialiser/Scripts/Initialiser.h"
#include "Kestrel Core/Modules/Initialiser/Scripts/ProjectInitSettings.h"
#include "Kestrel Core/Modules/Initialiser/Scripts/ScreenSettings.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/World.h"

namespace Kestrel {
namespace {

// The check is on form alone: sixteen zeros pass, since the value itself is not judged. Sixteen
// characters are not enough either: the id with a space has that length, and so has the one ending
// in g, and both fail.
TEST(InitialiserAdUnits, OnlySixteenLowerCaseHexDigitsPass) {
    const std::pair<const char*, bool> cases[] = {
        {"3f9a1c7e5b2d4e68", true}, {"0000000000000000", true}, {"3F9A1C7E5B2D4E68", false}, {"3f9a1c7e5b2d4e6", false},
        {"3f9a1c7e5b2d4e680", false}, {"3f9a1c7e5b2d4e6g", false}, {"", false}, {"3f9a1c7e 5b2d4e6", false},
    };
    for (const auto& [id, ok] : cases) EXPECT_EQ(Initialiser::IsValidAdUnitId(id), ok) << id;
}

TEST(ScreenSettingsTest, TheTargetFrameRateIsTheDisplaysWholeRateOrTheDefault) {
    ScreenSettings follow;
    follow.defaultFrameRate = 30;
    // 60000 / 1001 is about 59.94, and the result is cut to 59, not rounded to 60.
    EXPECT_EQ(follow.TargetFrameRate(60000, 1001), 59) << "59.94 Hz drops its fraction";
    EXPECT_EQ(follow.TargetFrameRate(120, 1), 120);
    EXPECT_EQ(follow.TargetFrameRate(0, 1), 30);
    // A zero denominator must give the default before any division is done.
    EXPECT_EQ(follow.TargetFrameRate(60, 0), 30);
    ScreenSettings fixed = follow;
    fixed.followDisplayRefreshRate = false;
    EXPECT_EQ(fixed.TargetFrameRate(144, 1), 30);
    fixed.sleepTimeout = 45;
    // The 144 Hz passed here is ignored, because following is off in this copy. Apply leaves its
    // results where the static getters below read them.
    fixed.Apply(144, 1);
    EXPECT_EQ(ScreenSettings::AppliedTargetFrameRate(), 30);
    EXPECT_EQ(ScreenSettings::AppliedSleepTimeout(), 45);
}

class RecordingModule : public InitModule {
public:
    RecordingModule(std::string name, std::vector<std::string>* log) : name_(std::move(name)), log_(log) {}
    std::string ModuleName() const override { return name_; }
    // Records the holder's name beside the module's, so one list shows both the order and the
    // object handed over.
    void CreateComponent(Platform::Engine::GameObject& holder) override { log_->push_back(name_ + "@" + holder.Name()); }

private:
    std::string name_;
    // Borrowed: the list must outlive the module.
    std::vector<std::string>* log_;
};

TEST(ProjectInitSettingsTest, CoreModulesComeFirstInListOrderAndBlankSlotsAreSkipped) {
    Platform::Engine::World world;
    std::vector<std::string> made;
    ProjectInitSettings settings;
    // The blank slot sits between two modules, so stopping at it instead of skipping it would lose
    // Prefs.
    settings.coreModules = {std::make_shared<RecordingModule>("Tween", &made), nullptr, std::make_shared<RecordingModule>("Prefs", &made)};
    settings.modules = {std::make_shared<RecordingModule>("Loading", &made), nullptr};
    settings.Init(*Platform::Engine::GameObject::Create("Startup"));
    EXPECT_EQ(made, (std::vector<std::string>{"Tween@Startup", "Prefs@Startup", "Loading@Startup"}));
}

}  // namespace
}  // namespace Kestrel
