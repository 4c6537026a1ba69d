// The content rules, the difficulty figure and what is built on them: a fixture of each fault is
// caught naming the level and the items, the covered areas come from the real pages, the
// editor's JSON line keeps its contract, the shipped file climbs its curve, the generator makes
// only levels that pass and refuses what cannot work, and the economy pays for the boats.
#include <gtest/gtest.h>
#include "Support/TestPaths.h"

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <numeric>
#include <string>

#include "App/GameTemplates.h"
#include "App/LevelCurve.h"
#include "App/LevelGenerator.h"
#include "App/LevelRules.h"
#include "App/SimulationScene.h"
#include "App/StorePrices.h"
#include "Game/Scripts/CollectableBehavior.h"
#include "Support/GameTestWorld.h"
#include "Game/Scripts/LevelsSystem/LevelsFile.h"
#include "Platform/Engine/Log.h"
#include "Platform/Render/MeshRenderer.h"
#include "tools/levels/LevelChecker.h"

namespace CoveRunTesting {
namespace {

using App::Finding;
using App::FindingItem;
using App::LevelRules;
using CoveRunLevels::LevelChecker;
using Kestrel::CoveRun::LevelsFile;

// Checks the content rules, the difficulty figure, the generator, the curve and the store's
// prices, partly by calling the classes and partly by running the built tool as a separate
// process. LoadLevels supplies levels from the shipped file or a fixture, and most tests pass them
// on to LevelRules or LevelChecker and examine the findings, the figure or the best route. RunTool
// gives the exit status and standard output. Where the text of an error matters, a test opens its
// own pipe with both streams joined. Files the tests make go into scratch directories.
const std::string FIXTURES = std::string(COVERUN_FIXTURES_DIR) + "/levels/";
const std::string TOOL = std::string(COVERUN_BINARY_DIR) + "/coverun-levels";

// A load error is recorded without stopping the caller, which then gets an empty list. Callers
// therefore check the size, or that the list is not empty, before they index into it.
std::vector<Level> LoadLevels(const std::filesystem::path& file) {
    auto loaded = LevelsFile::Load(file);
    EXPECT_TRUE(loaded.Ok()) << loaded.error;
    return loaded.Ok() ? loaded.database->LevelsList() : std::vector<Level>{};
}

struct Ran {
    // Stays -1 when the tool could not be started and is set to -1 when it did not exit normally.
    // Real exit statuses run from 0 to 255, so the two cannot be confused.
    int status = -1;
    std::string out;
};

// The command goes through a shell, so args is shell text and callers put paths in single quotes.
// Standard error is thrown away, which leaves out with standard output alone, as the JSON test
// needs. All output is read before the pipe is closed, so the tool can finish writing.
Ran RunTool(const std::string& args) {
    Ran r;
    FILE* p = ::popen((TOOL + " " + args + " 2>/dev/null").c_str(), "r");
    if (!p) return r;
    char buffer[8192];
    while (std::fgets(buffer, sizeof buffer, p)) r.out += buffer;
    // The value from pclose is a wait status, not the exit code, and has to be unpacked with the
    // two macros.
    const int status = ::pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// One fault per level of rule-faults.json (the last level is clean).
struct FaultCase {
    const char* name;
    const char* rule;
    // Compared as a whole and in order, so an extra, missing or swapped item fails the case.
    std::vector<FindingItem> items;
    const char* named;  // a piece of the message: the item or the control over it
};

// Walks the fixture and the case list side by side by index. Each level must give exactly one
// finding, which shows both that the fault is caught and that no other rule fires on it.
TEST(LevelRules, EachFaultOfTheFixtureIsFoundNamingTheLevelAndTheItems) {
    const auto levels = LoadLevels(FIXTURES + "rule-faults.json");
    // The index in an item is not its place in itemsList: rock 0 is itemsList[1] and coin 1 is
    // itemsList[2], because items are counted within their own kind. The message uses the list
    // position. The order of the cases must follow the order of the levels in the fixture.
    const std::vector<FaultCase> cases = {
        {"a straight boat through a rock", "obstacle-route", {{"obstacle", 0}, {"rock", 0}}, "the rock itemsList[1]"},
        {"a circle over a swimmer", "obstacle-route", {{"obstacle", 0}, {"swimmer", 0}}, "the swimmer charactersList[0]"},
        {"a straight boat over a coin", "obstacle-route", {{"obstacle", 0}, {"coin", 1}}, "the coin itemsList[2]"},
        {"a swimmer under the sound button", "ui-cover", {{"swimmer", 1}}, "SoundButton"},
        {"a coin under the undo button", "ui-cover", {{"coin", 0}}, "UndoButton"},
        {"the start under the tap-to-play label", "ui-cover", {{"start", 0}}, "TapToPlayText"},
        {"a boat's route under the store button", "ui-cover", {{"obstacle", 0}}, "StoreButton"},
        {"a coin under the banner", "ui-cover", {{"coin", 0}}, "AdBannerButton"},
        {"a rock under the level badge", "ui-cover", {{"rock", 0}}, "LevelBadge"},
    };
    // Nine faulty levels and the clean one at the end. A level added to the fixture without a case
    // stops the test here.
    ASSERT_EQ(levels.size(), cases.size() + 1);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const FaultCase& c = cases[i];
        const std::vector<Finding> findings = LevelRules::All(levels[i], static_cast<int>(i));
        // When there are too many findings, 1 % size picks the second one, the likely surprise.
        // With a single finding it gives 0, and the empty list is handled before the division.
        ASSERT_EQ(findings.size(), 1u) << c.name << ": " << (findings.empty() ? "" : findings[1 % findings.size()].message);
        EXPECT_EQ(findings[0].rule, c.rule) << c.name;
        EXPECT_EQ(findings[0].items, c.items) << c.name << ": " << findings[0].message;
        EXPECT_EQ(findings[0].message.rfind(LevelRules::Where(static_cast<int>(i)) + ": ", 0), 0u) << findings[0].message;
        EXPECT_NE(findings[0].message.find(c.named), std::string::npos) << c.name << ": " << findings[0].message;
        // The checker reports them and fails the level, though it still wins with three stars.
        const auto report = LevelChecker::Check(levels[i], static_cast<int>(i));
        EXPECT_EQ(report.bestStars, 3) << c.name;
        EXPECT_FALSE(report.Passes()) << c.name;
    }
    // The clean level is the tenth, so its index is 9.
    EXPECT_TRUE(LevelRules::All(levels.back(), 9).empty());
    EXPECT_TRUE(LevelChecker::Check(levels.back(), 9).Passes());
}

TEST(LevelRules, ALevelNotWonWithThreeStarsIsAFindingNamingTheLostSwimmer) {
    const auto levels = LoadLevels(FIXTURES + "unwinnable.json");
    ASSERT_FALSE(levels.empty());
    const auto report = LevelChecker::Check(levels[0], 0);
    // Searched for by rule, because the report may hold other findings besides this one.
    const auto stars = std::find_if(report.findings.begin(), report.findings.end(), [](const Finding& f) { return f.rule == "three-stars"; });
    ASSERT_NE(stars, report.findings.end());
    EXPECT_NE(stars->message.find("level 1 (index 0): no plan of"), std::string::npos) << stars->message;
    EXPECT_NE(std::find(stars->items.begin(), stars->items.end(), FindingItem{"swimmer", 0}), stars->items.end()) << stars->message;
    // A route is given even when none wins, so a reader of the report has to look at this flag
    // before treating the route as a solution.
    EXPECT_FALSE(report.bestRouteWon);
    EXPECT_FALSE(report.bestRoute.empty()) << "the closest plan is still shown";
}

// The covered areas are measured on the real pages: every control over the sea is there, in
// the part of the screen it is laid out in, at each viewport.
TEST(LevelRules, TheCoveredAreasComeFromThePagesAtEveryViewport) {
    const auto viewports = LevelRules::Viewports();
    ASSERT_EQ(viewports.size(), 3u);
    // The middle shape, 540 / 960 = 0.5625 wide for its height. The other two must lie on either
    // side of that ratio.
    EXPECT_EQ(viewports[0], (Vector2{540, 960}));
    EXPECT_GT(viewports[1].x / viewports[1].y, 540.0f / 960.0f) << "the widest letterbox";
    EXPECT_LT(viewports[2].x / viewports[2].y, 540.0f / 960.0f) << "the narrowest letterbox";
    // One layout for each viewport. The areas are held by reference, so the pointers handed out by
    // the lookup below point into this list.
    const auto& layouts = LevelRules::Layouts();
    ASSERT_EQ(layouts.size(), viewports.size());
    for (const auto& layout : layouts) {
        SCOPED_TRACE(layout.viewport);
        // Finds an area by its control's name and gives null when the page has none, which is also
        // how the controls that cover nothing are checked.
        auto area = [&](const std::string& name) -> const App::CoveredArea* {
            for (const auto& a : layout.areas) {
                if (a.element == name) return &a;
            }
            return nullptr;
        };
        for (const char* name : {"StoreButton", "VibrationButton", "SoundButton", "UndoButton", "SkipButton", "LevelBadge", "CoinsPanel",
                                 "TapToPlayText", "AdBannerButton"}) {
            EXPECT_NE(area(name), nullptr) << name;
        }
        EXPECT_EQ(area("TapToPlayButton"), nullptr) << "the invisible tap surface covers nothing";
        EXPECT_EQ(area("TutorialHand"), nullptr) << "the hand shows the way over the items on purpose";
        // The checks above do not stop the test, so if one of these four controls is missing the
        // positions are skipped for this viewport and the failure already recorded stands.
        if (!area("SoundButton") || !area("UndoButton") || !area("LevelBadge") || !area("AdBannerButton")) continue;
        // Areas are given in the sea's own coordinates, not in pixels: x grows to the right and z
        // towards the top of the screen, with zero near the middle. That is why undo has a
        // negative x and the banner a negative z.
        EXPECT_GT(area("SoundButton")->minX, 2.5f) << "the menu's buttons are at the right edge";
        EXPECT_LT(area("UndoButton")->maxX, -2.5f) << "undo is at the bottom left";
        EXPECT_GT(area("LevelBadge")->minZ, 7.0f) << "the level badge is at the top";
        EXPECT_LT(area("AdBannerButton")->maxZ, -7.5f) << "the banner is at the bottom";
        const float tapWidth = area("TapToPlayText")->maxX - area("TapToPlayText")->minX;
        EXPECT_LT(tapWidth, 9.0f) << "a label covers its letters, not its whole rect";
    }
}

TEST(LevelRules, TheJsonLineKeepsTheEditorsContract) {
    // Levels are chosen by index from zero, so 3 is the fourth of the fixture, the swimmer under
    // the sound button.
    const Ran bad = RunTool("check '" + FIXTURES + "rule-faults.json' --level 3 --json");
    EXPECT_EQ(bad.status, 1);
    // The whole answer has to fit on one line, so that a reader can take one line and parse it.
    ASSERT_EQ(std::count(bad.out.begin(), bad.out.end(), '\n'), 1) << bad.out;
    // The ordered type keeps the keys as they were written. The ordinary one sorts them, and the
    // comparison of key order below would then mean nothing.
    const auto j = nlohmann::ordered_json::parse(bad.out);
    std::vector<std::string> keys;
    for (const auto& [key, value] : j.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"index", "winnable", "bestStars", "plansTried", "problems", "findings", "difficulty",
                                              "difficultyParts", "bestRoute", "bestRouteWon"}));
    EXPECT_EQ(j["index"], 3);
    // Winnable with three stars and yet status 1 above: a content finding alone fails the level.
    EXPECT_TRUE(j["winnable"].get<bool>());
    EXPECT_EQ(j["bestStars"], 3);
    ASSERT_EQ(j["findings"].size(), 1u);
    EXPECT_EQ(j["findings"][0]["rule"], "ui-cover");
    // The same item numbering as in the rules: the second swimmer has index 1.
    EXPECT_EQ(j["findings"][0]["items"], nlohmann::ordered_json::parse(R"([{"kind":"swimmer","index":1}])"));
    EXPECT_TRUE(j["difficulty"].is_number());
    for (const char* part : {"tightestSpare", "plansNeeded", "nearestWins", "obstaclesTimed"}) EXPECT_TRUE(j["difficultyParts"][part].is_number()) << part;
    ASSERT_GT(j["bestRoute"].size(), 2u);
    EXPECT_EQ(j["bestRoute"][0].size(), 2u) << "[x, z] pairs";
    EXPECT_TRUE(j["bestRouteWon"].get<bool>());

    // The fixture has ten levels, so 9 is the last valid index and 10 the first one past the end.
    EXPECT_EQ(RunTool("check '" + FIXTURES + "rule-faults.json' --level 9 --json").status, 0) << "the clean level passes";
    EXPECT_EQ(RunTool("check '" + FIXTURES + "rule-faults.json' --level 10 --json").status, 2) << "no such level";
}

// What the player sees first: every coin, though they pop in one after another.
TEST(LevelRules, RenderShowsEveryCoinOfTheLevel) {
    const auto levels = LoadLevels(LevelsFile::DefaultPath());
    // Takes the level with the longest item list, as the one with the most that could still be
    // hidden. The list counts rocks too, so the coins are counted separately below.
    auto most = std::max_element(levels.begin(), levels.end(), [](const Level& a, const Level& b) { return a.ItemsList().size() < b.ItemsList().size(); });
    // An empty list gives the end iterator, which must not be dereferenced; this has to stand
    // before the first use of most.
    ASSERT_NE(most, levels.end());
    App::SimulationOptions options;
    // The scene gets this one level only, so every active coin found in it belongs to the level
    // being counted.
    options.levels = {*most};
    options.characterPoolSize = 8;
    options.obstaclePoolSize = 4;
    App::SimulationScene game(options);
    LevelChecker::ShowAsFirstSeen(game, *most);
    const auto coins = game.Active<Kestrel::CoveRun::CollectableBehavior>();
    const auto placed = std::count_if(most->ItemsList().begin(), most->ItemsList().end(), [](const auto& i) { return i.Type() == Kestrel::Item::Coin; });
    // With only a coin or two, a picture taken too early might still look complete.
    ASSERT_GE(placed, 5);
    EXPECT_EQ(static_cast<long>(coins.size()), placed);
    for (const auto* coin : coins) {
        EXPECT_TRUE(coin->Available());
        // Being available is not enough: the coin must also have a renderer that is switched on,
        // or it would be missing from the picture.
        EXPECT_TRUE(coin->meshRenderer && coin->meshRenderer->Enabled());
    }
    const App::ScratchDir dir("coverun-render");
    const Ran first = RunTool("render 0 --out '" + (dir.Path() / "first.png").string() + "'");
    EXPECT_EQ(first.status, 0);
    EXPECT_NE(first.out.find("level index 0 (level 1)"), std::string::npos) << first.out;
    // Guards against an empty or cut-off picture without comparing pixels.
    EXPECT_GT(std::filesystem::file_size(dir.Path() / "first.png"), 1000u);
    // The number of levels is the first index past the end, so this is the nearest value that has
    // to be refused.
    EXPECT_EQ(RunTool("render " + std::to_string(levels.size()) + " --out '" + (dir.Path() / "past.png").string() + "'").status, 2);
}

// The shipped curve: lessons first, then a climb with rests, the second half never easier than
// the lessons.
TEST(LevelRules, TheShippedLevelsClimbTheirCurveWithRests) {
    const auto levels = LoadLevels(LevelsFile::DefaultPath());
    ASSERT_GE(levels.size(), 120u);
    std::vector<float> figures;
    // Every level goes through the full check to get its figure, so this one line does most of the
    // test's work.
    for (std::size_t i = 0; i < levels.size(); ++i) figures.push_back(LevelChecker::Check(levels[i], static_cast<int>(i)).difficulty.figure);
    // The hardest of the ten lessons is the bar, and each level in the second half has to clear
    // it, rests included.
    const float firstTen = *std::max_element(figures.begin(), figures.begin() + 10);
    for (std::size_t i = figures.size() / 2; i < figures.size(); ++i) EXPECT_GT(figures[i], firstTen) << "level " << i + 1;
    // The average of each fifth of the file is above the one before.
    const std::size_t fifth = figures.size() / 5;
    // Starts below any figure expected here, so the first fifth has something to beat. With 120
    // levels a fifth is 24; if the count does not divide by five, the few levels left over at the
    // end are in no average.
    float previous = -1.0f;
    for (std::size_t part = 0; part < 5; ++part) {
        const float mean = std::accumulate(figures.begin() + static_cast<long>(part * fifth), figures.begin() + static_cast<long>((part + 1) * fifth), 0.0f) /
                           static_cast<float>(fifth);
        EXPECT_GT(mean, previous) << "fifth " << part + 1;
        previous = mean;
    }
    // After the lessons (the tenth is their rest), a rest (a level well under its neighbours'
    // average) every 5 to 10.
    const auto average = App::LevelCurve::MovingAverage(figures, 9);
    // Index 9 is the tenth level, counted as the rest that closes the lessons, so the spacing is
    // measured from there.
    std::size_t lastRest = 9;
    for (std::size_t i = 10; i < figures.size(); ++i) {
        // A rest is judged against its surroundings, not by a fixed figure. Where the average is
        // 5.0, a level at 4.5 is a rest and one at 4.7 is not.
        if (figures[i] < average[i] - 0.4f) {
            EXPECT_GE(i - lastRest, 5u) << "level " << i + 1;
            lastRest = i;
        }
        // Checked after lastRest has been updated, so a rest counts as distance 0. From index 9,
        // the next rest may come at index 14 at the earliest; index 19 may still be an ordinary
        // level, but index 20 may not.
        EXPECT_LE(i - lastRest, 10u) << "no rest for more than 10 levels by level " << i + 1;
    }
}

// Where the lesson is only drawing, a plain route from the start through the swimmers wins;
// every lesson is won by the checker's plans.
TEST(LevelRules, TheLessonLevelsWinAndThePlainRouteWinsTheDrawingLessons) {
    const auto levels = LoadLevels(LevelsFile::DefaultPath());
    ASSERT_GE(levels.size(), 10u);
    // Indexes of the lessons that the plain route has to win. 5, 6 and 8 are left out: they only
    // have to pass the checker, and 8 is expected to defeat the plain route.
    for (int i : {0, 1, 2, 3, 4, 7, 9}) {
        const auto outcome = LevelChecker::Play(levels[static_cast<std::size_t>(i)], LevelChecker::NearestRoute(levels[static_cast<std::size_t>(i)]));
        // Only winning is asked of the plain route here. Three stars are asked of it on the first
        // level alone.
        EXPECT_TRUE(outcome.won) << "level " << i + 1;
    }
    EXPECT_EQ(LevelChecker::Play(levels[0], LevelChecker::NearestRoute(levels[0])).stars, 3) << "level 1 only asks for a line";
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(LevelChecker::Check(levels[static_cast<std::size_t>(i)], i).Passes()) << "level " << i + 1;
    // The tight order is a lesson because the plain route loses it.
    EXPECT_FALSE(LevelChecker::Check(levels[8], 8).difficulty.nearestWins);
}

// Asks for two small levels and checks that the counts were honoured, that each level passes the
// checker and that a second run with the same parameters repeats the result.
TEST(LevelGenerator, MakesOnlyLevelsThatPassAndTheSameOnesFromTheSameSeed) {
    App::GeneratorParams p;
    p.seed = 42;
    p.count = 2;
    p.swimmers = 3;
    p.coins = 3;
    p.rocks = 1;
    p.linear = 1;
    p.circles = 1;
    const auto first = App::LevelGenerator::Generate(p);
    ASSERT_TRUE(first.Ok()) << first.error;
    ASSERT_EQ(first.levels.size(), 2u);
    for (const auto& g : first.levels) {
        EXPECT_EQ(g.level.CharactersList().size(), 3u);
        // One straight boat and one circling boat. This check is fatal because both entries are
        // indexed below.
        ASSERT_EQ(g.level.MovingObstaclesList().size(), 2u);
        EXPECT_TRUE(LevelChecker::Check(g.level, 0).Passes());
        // The two boats do not rest one over the other before the run.
        auto resting = [](const Kestrel::CoveRun::MovingObstacleSave& o) {
            if (o.type == Kestrel::CoveRun::MovingObstacleType::Circle) return o.circlarMovementCenter + Vector3{o.circlarMovementRadius, 0, 0};
            return o.inverseDirection ? o.linearMovementFinishPosition : o.linearMovementStartPosition;
        };
        EXPECT_GE(Vector3::Distance(resting(g.level.MovingObstaclesList()[0]), resting(g.level.MovingObstaclesList()[1])), 1.8f);
    }
    const auto again = App::LevelGenerator::Generate(p);
    ASSERT_TRUE(again.Ok());
    // Compares whole levels, so any part of the layout that did not follow from the parameters and
    // seed would show.
    EXPECT_EQ(again.levels[0].level, first.levels[0].level);
}

// Each request must fail with its own reason and leave no file behind. A request that can be met
// then runs at the end, to show that the command does write when it should.
TEST(LevelGenerator, ImpossibleParametersSaySoAndWriteNothing) {
    struct Case {
        const char* args;
        const char* said;
    };
    // The first four ask for something out of bounds and are told so. The last one is allowed but
    // out of reach: one swimmer and no coins at difficulty 9.5. It is given up after its tries,
    // which are held to 20 to keep the test short, and the message reports how close it came.
    const std::vector<Case> cases = {
        {"--swimmers 20", "swimmers do not fit"},
        {"--swimmers 6 --coins 10 --rocks 10", "swimmers, coins and rocks do not fit"},
        {"--linear 3 --circles 3", "moving boats do not fit"},
        {"--difficulty 12", "beyond the scale"},
        {"--swimmers 1 --coins 0 --difficulty 9.5 --tries 20", "the closest layout that passed came to"},
    };
    const App::ScratchDir dir("coverun-generate");
    for (const Case& c : cases) {
        const auto out = dir.Path() / "levels.json";
        // Standard error is joined to standard output here, because the reason for a refusal is
        // what is being checked and RunTool would drop it.
        FILE* p = ::popen((TOOL + " generate --out '" + out.string() + "' " + c.args + " 2>&1").c_str(), "r");
        ASSERT_NE(p, nullptr);
        std::string said;
        char buffer[4096];
        while (std::fgets(buffer, sizeof buffer, p)) said += buffer;
        const int status = ::pclose(p);
        EXPECT_EQ(WEXITSTATUS(status), 1) << c.args;
        EXPECT_NE(said.find(c.said), std::string::npos) << c.args << ": " << said;
        EXPECT_NE(said.find("nothing written"), std::string::npos) << c.args;
        // Every case uses the same path, so a file written by any of them would be noticed here.
        EXPECT_FALSE(std::filesystem::exists(out)) << c.args;
    }
    const auto out = dir.Path() / "made.json";
    ASSERT_EQ(RunTool("generate --out '" + out.string() + "' --seed 7 --count 2 --swimmers 2 --coins 2").status, 0);
    // Read back through the game's own loader, which is what shows that the format is right.
    const auto made = LoadLevels(out);
    EXPECT_EQ(made.size(), 2u) << "written in the game's format";
}

TEST(LevelCurve, TheAverageIsCentredAndTheProgramDrawsOrSaysWhyNot) {
    const auto average = App::LevelCurve::MovingAverage({1, 2, 3, 4, 5}, 3);
    // Inside the list, the average takes one neighbour on each side: (1 + 2 + 3) / 3 = 2. At the
    // ends only the values that exist are used: (1 + 2) / 2 = 1.5 and (4 + 5) / 2 = 4.5. Counting
    // missing neighbours as zero would pull both ends of the curve down.
    EXPECT_EQ(average, (std::vector<float>{1.5f, 2, 3, 4, 4.5f}));
    const App::ScratchDir dir("coverun-curve");
    const auto png = dir.Path() / "curve.png";
    EXPECT_EQ(RunTool("curve '" + FIXTURES + "rule-faults.json' --out '" + png.string() + "'").status, 0);
    EXPECT_GT(std::filesystem::file_size(png), 5000u);
    // A file without levels has no curve: it says so and draws nothing.
    std::ofstream(dir.Path() / "empty.json") << R"({"levelsList": [], "items": []})";
    const auto none = dir.Path() / "none.png";
    FILE* p = ::popen((TOOL + " curve '" + (dir.Path() / "empty.json").string() + "' --out '" + none.string() + "' 2>&1").c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string said;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, p)) said += buffer;
    // Any ending but success will do, since the message and the absent picture are what matter.
    EXPECT_NE(::pclose(p), 0);
    EXPECT_NE(said.find("at least one level"), std::string::npos) << said;
    EXPECT_FALSE(std::filesystem::exists(none));
}

// The store's prices are data, and with the shipped levels' coins a player who wins every level
// buys the first boat by about level 8 (level 5 doubling with videos) and all of them by about
// level 100.
TEST(Economy, TheShippedCoinsPayForTheBoatsOnSchedule) {
    const auto levels = LoadLevels(LevelsFile::DefaultPath());
    // A running total: levels with 3 and then 4 coins give 3 and 7.
    std::vector<int> earned;  // coins after each level
    for (const Level& l : levels) {
        const auto coins = std::count_if(l.ItemsList().begin(), l.ItemsList().end(), [](const auto& i) { return i.Type() == Kestrel::Item::Coin; });
        earned.push_back((earned.empty() ? 0 : earned.back()) + static_cast<int>(coins));
    }
    ASSERT_GE(earned.size(), 100u);
    const auto tab = App::BoatsTab();
    // Six boats, the first of them free. The free one is still in the list, so the search for the
    // cheapest below has to pass over it.
    ASSERT_EQ(tab.products.size(), 6u);
    EXPECT_EQ(tab.products[0].price, 0);
    const auto prices = App::StorePrices::Boats();
    // The large starting value loses to the first real price. Without the test for a price above
    // zero, the free boat would be the cheapest and would be paid for at level 1.
    int cheapest = 1 << 30, total = 0;
    for (const auto& product : tab.products) {
        // Every boat, the free one included, needs an entry in the prices. This check is fatal
        // because the lookup on the next line would throw without one.
        ASSERT_EQ(prices.count(product.objectTemplate), 1u) << product.objectTemplate << " is priced in the data";
        EXPECT_EQ(product.price, prices.at(product.objectTemplate));
        if (product.price > 0) cheapest = std::min(cheapest, product.price);
        total += product.price;
    }
    // Finds the first level, counted from one, after which the coins times the factor cover the
    // amount. With totals of 3, 7 and 12 and an amount of 10, factor 1 gives level 3 and factor 2
    // gives level 2, since 14 is enough. If the coins never suffice, the result is huge and the
    // range checks below fail.
    auto levelThatPays = [&](int amount, int factor) {
        for (std::size_t i = 0; i < earned.size(); ++i) {
            if (earned[i] * factor >= amount) return static_cast<int>(i) + 1;
        }
        return 1 << 30;
    };
    // The allowed ranges are levels 7 to 9 for the cheapest boat, 4 to 6 with doubled coins, and
    // 95 to 105 for all boats together. Changing coins in the levels or a price in the data can
    // move these.
    EXPECT_NEAR(levelThatPays(cheapest, 1), 8, 1);
    EXPECT_NEAR(levelThatPays(cheapest, 2), 5, 1);
    EXPECT_NEAR(levelThatPays(total, 1), 100, 5);
}

TEST(Economy, ABrokenPricesFileKeepsTheBuiltInPrices) {
    const App::ScratchDir dir("coverun-prices");
    // Has to exist before the first file is read, so that the warnings of all three reads are
    // collected.
    Platform::Engine::LogCapture log(true);
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before it is read. Two entries are wrong in different ways, one negative and one not a whole
    // number, beside a good one.
    std::ofstream(dir.Path() / "bad.json") << R"({"Boats": {"BoatRed": -5, "BoatYellow": 1.5, "BoatBerry": 99}})";
    // A bad entry is dropped by itself; the good price next to it is kept.
    EXPECT_EQ(App::StorePrices::Boats(dir.Path() / "bad.json"), (std::map<std::string, int>{{"BoatBerry", 99}}));
    std::ofstream(dir.Path() / "garbage.json") << "{not json";
    EXPECT_TRUE(App::StorePrices::Boats(dir.Path() / "garbage.json").empty());
    // A file that is missing gives an empty map, just as one that cannot be parsed does, and
    // neither throws.
    EXPECT_TRUE(App::StorePrices::Boats(dir.Path() / "missing.json").empty());
    int warnings = 0;
    for (const auto& e : log.Entries()) warnings += e.level == Platform::Engine::LogLevel::Warning ? 1 : 0;
    // Matches one warning for each of the two bad entries, one for the unparsable file and one for
    // the missing file.
    EXPECT_EQ(warnings, 4);
}

}  // namespace
}  // namespace CoveRunTesting
