/*
 * Opens the level file and a window, then runs a loop in which either the editor or a play-test of
 * the edited level has the frame. The event hook turns window events into key presses and view
 * gestures. The frame hook hands the queued presses to whichever side is active and empties the
 * queue. A play-test request taken from the editor builds a second scene with its own renderer on
 * the same window; Escape or a shown result tears it down and reports back to the editor.
 * Renderers are detached from their worlds before either is destroyed.
 */
#include "App/Editor/EditorWindow.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "App/Editor/EditorScene.h"
#include "App/Editor/LevelFileSession.h"
#include "App/GameApp.h"
#include "App/JournalOutput.h"
#include "App/SimulationScene.h"
#include "App/WindowLoop.h"
#include "Game/Scripts/LevelsSystem/LevelsFile.h"
#include "Platform/Application/Display.h"
#include "Platform/Application/Paths.h"
#include "Platform/Application/Window.h"
#include "Platform/Engine/Input.h"
#include "Platform/Engine/Log.h"
#include "Platform/Render/Camera.h"
#include "Platform/Render/OffscreenRenderer.h"
#include "Platform/Render/RenderSystem.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/Text.h"
#include "Platform/UI/UiBuilder.h"

namespace App::Editor {

namespace UiBuilder = Platform::UI::UiBuilder;

using Platform::Application::Display;
using Platform::Application::Window;
using Platform::Engine::Input;
using Platform::Engine::Log;

namespace {

// How long the play-test's result stays on screen before the editor comes back.
constexpr float RESULT_SECONDS = 1.6f;

// The game playing the level being edited, with a line on top that says how to get back.
struct PlayTest {
    // The screen size goes to the camera before the overlay is built and play starts. The bar and
    // its label are created between BeginBuild and EndBuild, and TapToPlay comes last, so the run
    // starts by itself with the banner already in place.
    explicit PlayTest(const Kestrel::CoveRun::Level& level, int width, int height) : scene(Options(level)) {
        scene.camera->SetScreenSize({static_cast<float>(width), static_cast<float>(height)});
        scene.world.BeginBuild();
        auto* overlay = UiBuilder::Overlay("PlayTestOverlay", nullptr, 50);
        UiBuilder::Panel("PlayTestBar", overlay, UiBuilder::Anchor{{0, 1}, {1, 1}}, {0, -60}, {0, 120},
                         Platform::Engine::Color{0.03f, 0.13f, 0.25f, 0.8f}, "Solid");
        banner = UiBuilder::Label("PlayTestText", overlay, UiBuilder::Anchor{{0, 1}, {1, 1}}, {0, -60}, {-40, 100},
                                  "Play-test: draw a route from the start point. Esc: back to the editor", 34,
                                  Platform::Engine::Color::White());
        scene.world.EndBuild();
        scene.TapToPlay();
    }
    // Static because it runs in the constructor's initializer list, before any member exists. The
    // pools grow with the level but keep a floor: 5 characters give a pool of 5, while 1 character
    // still gives 3.
    static SimulationOptions Options(const Kestrel::CoveRun::Level& level) {
        SimulationOptions o;
        o.levels = {level};
        o.characterPoolSize = std::max<int>(3, static_cast<int>(level.CharactersList().size()));
        o.obstaclePoolSize = std::max<int>(2, static_cast<int>(level.MovingObstaclesList().size()));
        o.quietLog = false;
        return o;
    }
    // The result once the game has decided it ("" before).
    std::string Outcome() const {
        // No event yet means an empty string, which the frame hook reads as still playing. A
        // missing "won" counts as a loss and missing "stars" as 0, so the text is for example "won
        // with 1 star", "won with 3 stars" or "lost".
        const auto* result = scene.LastEvent("level_result");
        if (!result) return {};
        const bool won = result->value("won", false);
        const int stars = result->value("stars", 0);
        return won ? "won with " + std::to_string(stars) + (stars == 1 ? " star" : " stars") : "lost";
    }
    SimulationScene scene;
    Platform::UI::Text* banner = nullptr;
    // Loop time in seconds at which the result was first seen; negative means no result yet.
    double resultShownAt = -1.0;
};

// A key's name for the status line, when the editor has no use for it.
std::string KeyName(Window::Key key) {
    using W = Window::Key;
    // The arithmetic relies on the letters, digits and F-keys each being consecutive in the enum.
    // F3 lies 2 after F1, and adding 1 gives "F3".
    const int k = static_cast<int>(key);
    if (key >= W::A && key <= W::Z) return std::string(1, static_cast<char>('A' + (k - static_cast<int>(W::A))));
    if (key >= W::Digit0 && key <= W::Digit9) return std::string(1, static_cast<char>('0' + (k - static_cast<int>(W::Digit0))));
    if (key >= W::F1 && key <= W::F12) return "F" + std::to_string(k - static_cast<int>(W::F1) + 1);
    switch (key) {
        case W::Tab: return "Tab";
        case W::Space: return "Space";
        case W::Insert: return "Insert";
        case W::End: return "End";
        case W::Left: return "Left";
        case W::Right: return "Right";
        default: return "That key";
    }
}

// The wheel zooms about the pointer and a middle-button drag pans the sea.
class ViewGestures {
public:
    void Handle(EditorScene& editor, const Window::Event& e) {
        using K = Window::Event::Kind;
        if (e.kind == K::Wheel && e.wheel != 0) editor.Zoom(e.wheel, e.position);
        // Moves are let through during a pan whatever button they carry, while presses and
        // releases of other buttons stop here, so letting go of the left button does not end a
        // middle-button drag.
        if (e.button != Window::Button::Middle && !(panning_ && e.kind == K::PointerMove)) return;
        if (e.kind == K::PointerDown) panning_ = true;
        if (e.kind == K::PointerUp) panning_ = false;
        if (e.kind == K::PointerMove && panning_) editor.PanBy({e.position.x - last_.x, e.position.y - last_.y});
        // Stored on the press as well, so the first move is measured from where the drag began: a
        // press at (100, 100) and a move to (110, 95) pan by (10, -5).
        last_ = e.position;
    }

private:
    bool panning_ = false;
    Platform::Engine::Vector2 last_;
};

}  // namespace

// Gives a press for key-down events and nothing for the rest. A key with no editor command still
// comes back, as Key::Unknown with its name, so the editor can tell the player about it.
std::optional<KeyPress> EditorWindow::KeyFrom(const Window::Event& event) {
    if (event.kind != Window::Event::Kind::KeyDown) return std::nullopt;
    using W = Window::Key;
    // Several window keys may share one command: Backspace deletes like Delete, and Equals zooms
    // like Plus, so Shift is not needed for it.
    static constexpr std::pair<W, Key> KEYS[] = {
        {W::Digit0, Key::Digit0}, {W::Digit1, Key::Digit1}, {W::Digit2, Key::Digit2}, {W::Digit3, Key::Digit3},
        {W::Digit4, Key::Digit4}, {W::Digit5, Key::Digit5}, {W::Delete, Key::Delete}, {W::Backspace, Key::Delete},
        {W::Escape, Key::Escape}, {W::R, Key::R}, {W::Plus, Key::Plus}, {W::Equals, Key::Plus},
        {W::Minus, Key::Minus}, {W::W, Key::W}, {W::T, Key::T}, {W::L, Key::L},
        {W::I, Key::I}, {W::S, Key::S}, {W::BracketLeft, Key::BracketLeft}, {W::BracketRight, Key::BracketRight},
        {W::Z, Key::Z}, {W::Y, Key::Y}, {W::P, Key::P}, {W::N, Key::N},
        {W::PageUp, Key::PageUp}, {W::PageDown, Key::PageDown}, {W::Up, Key::Up}, {W::Down, Key::Down},
        {W::A, Key::A}, {W::B, Key::B}, {W::C, Key::C}, {W::D, Key::D},
        {W::G, Key::G}, {W::V, Key::V}, {W::F1, Key::F1}, {W::Home, Key::Home},
        {W::Enter, Key::Enter},
    };
    const bool shift = event.modifiers.shift, ctrl = event.modifiers.ctrl;
    // Handled ahead of the table because the command depends on Shift, which the table cannot
    // express.
    if (event.key == W::Slash) return shift ? KeyPress{Key::Question, shift, ctrl} : KeyPress{Key::Unknown, shift, ctrl, "/"};
    for (const auto& [windowKey, key] : KEYS) {
        if (windowKey == event.key) return KeyPress{key, shift, ctrl};
    }
    // Modifiers alone and keys the window does not name are not presses.
    if (event.key == W::Unknown) return std::nullopt;
    return KeyPress{Key::Unknown, shift, ctrl, KeyName(event.key)};
}

int EditorWindow::Run(const Options& options) {
    const std::filesystem::path file = options.levels.empty() ? Kestrel::CoveRun::LevelsFile::DefaultPath() : std::filesystem::path(options.levels);
    // Opened before the window, so a file that cannot be read ends with a message and exit code 1
    // without a window flashing up.
    LevelFileSession::OpenResult opened = LevelFileSession::Open(file);
    if (!opened.session) {
        std::fprintf(stderr, "coverun: the level editor cannot open the levels: %s\n", opened.error.c_str());
        return 1;
    }

    // The placement is read and kept in the player's data directory as it is now (a play-test
    // runs with a data directory of its own).
    if (!options.dataDir.empty()) Platform::Application::Paths::SetDataDir(options.dataDir);
    const std::filesystem::path placement = WindowLoop::PlacementFile("editor-window");
    std::string error;
    std::unique_ptr<Window> window = Window::Open(
        WindowLoop::WindowOptions("CoveRun level editor", options.width, options.height, options.sizeGiven, placement), error);
    if (!window) {
        std::fprintf(stderr, "coverun: cannot open a window for the level editor: %s.\n", error.c_str());
        return 1;
    }

    JournalOutput journal;
    if (!journal.Open(options.journal)) return 1;

    EditorOptions editorOptions;
    // At least 1 by 1, even if the window reports an empty viewport.
    editorOptions.width = std::max(window->Viewport().width, 1);
    editorOptions.height = std::max(window->Viewport().height, 1);
    // The session moves into the editor here; opened.session must not be used after this line.
    EditorScene editor(std::move(*opened.session), options.level.value_or(0), editorOptions);
    journal.Follow(&editor.World());
    Platform::Render::RenderSystem editorRender(editor.World(), *window);
    editor.World().AddSystem(&editorRender);
    std::unique_ptr<PlayTest> play;
    std::unique_ptr<Platform::Render::RenderSystem> playRender;
    // Needs a running play-test. The order matters: the world lets go of the renderer, then the
    // renderer goes, and the scene it was built on goes last.
    const auto endPlayTest = [&] {
        play->scene.world.RemoveSystem(playRender.get());
        playRender.reset();
        play.reset();
    };

    // Without a limit, 1e18 seconds stands in for one that is never reached.
    const double limit = options.seconds ? *options.seconds : 1e18;
    // No screenshot path counts as already done, and a negative time falls back to 2 seconds.
    bool screenshotDone = options.screenshot.empty();
    const double screenshotAt = options.screenshotAt >= 0 ? options.screenshotAt : 2.0;
    std::vector<KeyPress> keys;  // this frame's, in order
    ViewGestures gestures;
    const auto say = [](const std::string& said) {
        if (!said.empty()) std::fprintf(stderr, "%s\n", said.c_str());
    };

    WindowLoop::Hooks hooks;
    hooks.event = [&](const Window::Event& e) {
        // During a play-test the editor gets no modifiers or gestures, so the wheel and
        // middle-drag leave its view alone; key presses are still queued for the frame hook.
        if (play) {
            if (const auto press = KeyFrom(e)) keys.push_back(*press);
            return;
        }
        editor.SetModifiers(e.modifiers.shift, e.modifiers.ctrl);
        gestures.Handle(editor, e);
        if (const auto press = KeyFrom(e)) keys.push_back(*press);
    };
    // With unsaved changes the close button asks (save, discard, keep editing) inside the
    // editor; a quit signal keeps the unsaved work in the recovery file and ends.
    hooks.closeRequested = [&] { return play != nullptr || editor.RequestClose(); };
    hooks.quitSignal = [&](int signal) {
        say(editor.OnQuitSignal(signal));
        return true;
    };
    hooks.frame = [&](const WindowLoop::Frame& f) {
        if (editor.CloseApproved()) return false;
        const Display::Area& viewport = f.viewport;
        // Passed on during a play-test too, so the editor has the right size when it returns after
        // a resize.
        editor.SetViewport(viewport.width, viewport.height);
        editorRender.SetViewport(viewport);
        if (play) {
            bool leave = false;
            for (const KeyPress& k : keys) leave = leave || k.key == Key::Escape;
            play->scene.camera->SetScreenSize({static_cast<float>(viewport.width), static_cast<float>(viewport.height)});
            playRender->SetViewport(viewport);
            play->scene.Step(1, f.seconds);
            std::string outcome = play->Outcome();
            // The negative time makes this happen once. A result first seen at 12.0 seconds keeps
            // that time, and the play-test ends at the first frame from 13.6 on.
            if (!outcome.empty() && play->resultShownAt < 0) {
                play->resultShownAt = f.elapsed;
                play->banner->text = "Play-test " + outcome + ". Back to the editor...";
            }
            if (play->resultShownAt >= 0 && f.elapsed - play->resultShownAt >= RESULT_SECONDS) leave = true;
            if (leave) {
                // Escape before a result reports "stopped"; Escape while the result is shown still
                // reports the result. The text is a local copy, so it outlives the scene destroyed
                // on the next line.
                if (outcome.empty()) outcome = "stopped";
                endPlayTest();
                Input::Reset();
                editor.PlayTestEnded(outcome + ". The layout is as you left it.");
            }
        } else {
            for (const KeyPress& k : keys) editor.OnKey(k);
            editor.Frame(f.seconds);
            // Asked for after the keys and the editor's frame, so a request they raise is served
            // at once. The play-test takes its first step in the following frame.
            if (auto level = editor.TakePlayTestRequest()) {
                play = std::make_unique<PlayTest>(*level, viewport.width, viewport.height);
                playRender = std::make_unique<Platform::Render::RenderSystem>(play->scene.world, *window);
                playRender->SetViewport(viewport);
                play->scene.world.AddSystem(playRender.get());
            }
        }
        // Cleared after either branch, so the Escape that ends a play-test does not also reach the
        // editor.
        keys.clear();
        if (!screenshotDone && f.elapsed >= screenshotAt) {
            screenshotDone = true;
            if (!window->SavePicture(options.screenshot)) {
                // When the window cannot save its picture, the active world is drawn offscreen
                // instead: the play-test's if one is running, otherwise the editor's.
                Platform::Render::OffscreenRenderer::Screenshot(play ? play->scene.world : editor.World(), viewport.width,
                                                                viewport.height, options.screenshot);
            }
        }
        // Checked after the screenshot, so a picture due in the last frame is still taken.
        if (f.elapsed >= limit) {
            say(editor.KeepUnsavedWork("the --seconds limit"));
            return false;
        }
        return true;
    };
    WindowLoop::Run(*window, hooks, {placement});

    // The loop can end in the middle of a play-test, for example at the time limit.
    if (play) endPlayTest();
    editor.World().RemoveSystem(&editorRender);
    // The journal was declared before the editor and so outlives it; it must stop following the
    // editor's world before that world is destroyed.
    journal.Follow(nullptr);
    return 0;
}

}  // namespace App::Editor
