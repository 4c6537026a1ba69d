// The level editor's test fixture: a levels file in a scratch directory, the editor on it, and
// the pointer and keys driven as the window would drive them.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "App/Editor/EditorScene.h"
#include "App/Editor/LevelFileSession.h"
#include "App/SimulationScene.h"
#include "Game/Scripts/LevelsSystem/LevelsFile.h"
#include "Platform/Engine/Input.h"
#include "Platform/Engine/Log.h"
#include "Platform/UI/UIQuery.h"
#include "Support/TestPaths.h"

namespace App::Editor::Testing {

namespace fs = std::filesystem;
using Kestrel::CharacterSave;
using Kestrel::Item;
using Kestrel::ItemSave;
using Kestrel::CoveRun::Level;
using Kestrel::CoveRun::LevelsDatabase;
using Kestrel::CoveRun::LevelsFile;
using Kestrel::CoveRun::MovingObstacleSave;
using Kestrel::CoveRun::MovingObstacleType;
using Platform::Engine::Input;
using Platform::Engine::LogCapture;
using Platform::Engine::Vector2;
using Platform::Engine::Vector3;

inline std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteAll(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
}

inline Level OneSwimmerLevel(Vector3 swimmer = {0.0f, 0.0f, -2.0f}) {
    CharacterSave save(ItemSave(Item::Character, swimmer, {}, Vector3::One()), 1);
    return Level({}, {0.0f, 0.0f, -6.0f}, {save}, {}, {}, {}, 5.0f);
}

// Why the checker beside the test program cannot answer in JSON yet (empty when it can): the
// tests of the real checker skip with that reason.
std::string CheckerLacksJson();

// Holds the file, the editor on it, and drives the pointer as the window would.
class EditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        Input::Reset();
        file = dir.Path() / "levels.json";
    }
    void TearDown() override {
        editor.reset();
        Input::Reset();
    }

    void WriteLevels(const std::vector<Level>& levels) { WriteAll(file, LevelsFile::Write(LevelsDatabase(levels, GameTemplateTable()))); }

    void Open(int level = 0, bool checker = false) {
        EditorOptions options;
        options.runChecker = checker;
        options.checkDelaySeconds = 0.0f;
        options.checkerProgram = std::string(COVERUN_BINARY_DIR) + "/coverun-levels";
        OpenWith(options, level);
    }
    void OpenWith(EditorOptions options, int level = 0) {
        editor.reset();
        auto opened = LevelFileSession::Open(file);
        ASSERT_TRUE(opened.session) << opened.error;
        editor = std::make_unique<EditorScene>(std::move(*opened.session), level, std::move(options));
        editor->Frame(1.0f / 60.0f);
    }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) editor->Frame(1.0f / 60.0f);
    }
    // A press and release at a screen point, a frame each.
    void ClickScreen(Vector2 at) {
        Input::QueueDown(at);
        Step();
        Input::QueueUp(at);
        Step();
    }
    void Click(Vector3 world) { ClickScreen(editor->ScreenOf(world)); }
    void Drag(Vector3 from, Vector3 to, int steps = 6) {
        Input::QueueDown(editor->ScreenOf(from));
        Step();
        for (int i = 1; i <= steps; ++i) {
            Input::QueueMove(editor->ScreenOf(Vector3::Lerp(from, to, static_cast<float>(i) / static_cast<float>(steps))));
            Step();
        }
        Input::QueueUp(editor->ScreenOf(to));
        Step();
    }
    void ClickButton(const std::string& name) {
        const auto at = Platform::UI::UIQuery::ScreenCenter(editor->World(), name);
        ASSERT_TRUE(at) << name << " is not on screen";
        ClickScreen(*at);
    }
    void Key(Key k, bool ctrl = false, bool shift = false) { editor->OnKey({k, shift, ctrl}); }

    ScratchDir dir{"coverun-editor"};
    fs::path file;
    std::unique_ptr<EditorScene> editor;
};

}  // namespace App::Editor::Testing
