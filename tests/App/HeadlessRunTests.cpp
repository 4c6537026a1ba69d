// Whole runs of the headless game, read back from the journal as a QA tool would.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>

#include "App/HeadlessDriver.h"
#include "Platform/Application/Paths.h"
#include "Platform/Prefs/Prefs.h"
#include "Platform/TemplateCore/SaveController.h"

namespace App {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

class HeadlessRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device rd;
        dir = fs::temp_directory_path() / ("coverun-run-" + std::to_string(rd()));
        fs::create_directories(dir);
        Platform::TemplateCore::SaveController::ResetForTests(dir);
        Platform::Prefs::Prefs::ResetForTests();
    }
    void TearDown() override {
        Platform::TemplateCore::SaveController::ResetForTests();
        Platform::Prefs::Prefs::ResetForTests();
        Platform::Application::Paths::SetDataDir({});
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    Options Headless(double seconds) {
        Options o;
        o.headless = true;
        o.seconds = seconds;
        o.seed = 7;
        o.dataDir = dir.string();
        o.journal = (dir / "journal.jsonl").string();
        return o;
    }

    std::vector<json> Journal() {
        std::ifstream in(dir / "journal.jsonl");
        std::vector<json> lines;
        std::string line;
        while (std::getline(in, line)) lines.push_back(json::parse(line));
        return lines;
    }

    static std::vector<json> Events(const std::vector<json>& lines, const std::string& name) {
        std::vector<json> out;
        for (const auto& l : lines) {
            if (l["event"] == name) out.push_back(l);
        }
        return out;
    }

    void WriteScript(const std::string& text) {
        std::ofstream(dir / "script.jsonl") << text;
    }

    fs::path dir;
};

TEST_F(HeadlessRunTest, StartsAndLoadsTheFirstLevelBehindTheMainMenu) {
    ASSERT_EQ(HeadlessDriver::Run(Headless(5)), 0);
    const auto lines = Journal();
    ASSERT_FALSE(lines.empty());
    const auto loaded = Events(lines, "level_loaded");
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0]["index"], 0);
    EXPECT_EQ(loaded[0]["number"], 1);
    bool menuShown = false;
    for (const auto& p : Events(lines, "page_shown")) menuShown = menuShown || p["page"] == "UIMainMenu";
    EXPECT_TRUE(menuShown);
    const json summary = lines.back();
    EXPECT_EQ(summary["event"], "summary");
    EXPECT_EQ(summary["frames"], 300);
    EXPECT_GT(summary["objects_alive"].get<int>(), 0);
    for (const auto& l : lines) {
        ASSERT_TRUE(l.contains("t") && l.contains("frame") && l.contains("event")) << l.dump();
    }
}

TEST_F(HeadlessRunTest, ABrokenLevelsFileRefusesToStartAndSaysWhy) {
    std::ofstream(dir / "levels.json") << R"({"levelsList":[],"items":[]})";
    Options o = Headless(1);
    o.levels = (dir / "levels.json").string();
    EXPECT_EQ(HeadlessDriver::Run(o), 1);
    bool named = false;
    for (const auto& l : Events(Journal(), "log")) {
        const std::string text = l["text"];
        named = named || (l["level"] == "error" && text.find("levels.json") != std::string::npos);
    }
    EXPECT_TRUE(named);
}

TEST_F(HeadlessRunTest, TapToPlayShowsTheGamePageAndQuitEndsTheRun) {
    WriteScript(
        "{\"t\":3.0,\"click\":\"TapToPlayButton\"}\n"
        "{\"t\":3.5,\"focus\":false}\n"
        "{\"t\":4.0,\"quit\":true}\n");
    Options o = Headless(10);
    o.script = (dir / "script.jsonl").string();
    ASSERT_EQ(HeadlessDriver::Run(o), 0);
    const auto lines = Journal();
    bool gameShown = false, tapped = false;
    for (const auto& p : Events(lines, "page_shown")) gameShown = gameShown || p["page"] == "UIGame";
    for (const auto& b : Events(lines, "button")) tapped = tapped || b["name"] == "TapToPlayButton";
    EXPECT_TRUE(tapped);
    EXPECT_TRUE(gameShown);
    EXPECT_LT(lines.back()["t"].get<double>(), 4.1) << "quit ends the run";
}

}  // namespace
}  // namespace App
