#include "App/Editor/EditorWindow.h"

#include <SDL.h>
#include <SDL_image.h>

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
#include "Platform/UI/UiBuilder.h"
#include "LevelsSystem/LevelsFile.h"
#include "Platform/Application/Display.h"
#include "Platform/Application/Window.h"
#include "Platform/Engine/Input.h"
#include "Platform/Engine/Log.h"
#include "Platform/Render/Camera.h"
#include "Platform/Render/OffscreenRenderer.h"
#include "Platform/Render/RenderSystem.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/Text.h"

namespace App::Editor {

namespace UiBuilder = Platform::UI::UiBuilder;

using Platform::Application::Display;
using Platform::Application::Window;
using Platform::Engine::Input;
using Platform::Engine::Log;

namespace {

constexpr float MAX_FRAME_SECONDS = 0.1f;
// How long the play-test's result stays on screen before the editor comes back.
constexpr float RESULT_SECONDS = 1.6f;

// Key presses, the wheel and the middle button arrive through an event watch: the window's own
// event loop reads (and drops) every event the game does not use, these among them.
int CollectKeys(void* userdata, SDL_Event* event) {
    const bool middle = (event->type == SDL_MOUSEBUTTONDOWN || event->type == SDL_MOUSEBUTTONUP) && event->button.button == SDL_BUTTON_MIDDLE;
    if (event->type == SDL_KEYDOWN || event->type == SDL_MOUSEWHEEL || middle || event->type == SDL_MOUSEMOTION) {
        static_cast<std::vector<SDL_Event>*>(userdata)->push_back(*event);
    }
    return 0;
}

// The wheel zooms about the pointer and a middle-button drag pans the sea.
void ViewEvents(EditorScene& editor, const std::vector<SDL_Event>& events, const Display::Area& viewport, bool& panning) {
    for (const SDL_Event& e : events) {
        if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP) panning = e.type == SDL_MOUSEBUTTONDOWN;
        if (e.type == SDL_MOUSEMOTION && panning) {
            editor.PanBy({static_cast<float>(e.motion.xrel), static_cast<float>(e.motion.yrel)});
        }
        if (e.type == SDL_MOUSEWHEEL && e.wheel.y != 0) {
            int x = 0, y = 0;
            SDL_GetMouseState(&x, &y);
            editor.Zoom(static_cast<float>(e.wheel.y), {static_cast<float>(x - viewport.x), static_cast<float>(y - viewport.y)});
        }
    }
}

bool SavePicture(SDL_Renderer* renderer, const Display::Area& viewport, const std::string& file) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, viewport.width, viewport.height, 32, SDL_PIXELFORMAT_RGBA32);
    bool saved = false;
    if (surface) {
        SDL_RenderSetViewport(renderer, nullptr);
        const SDL_Rect area{viewport.x, viewport.y, viewport.width, viewport.height};
        saved = SDL_RenderReadPixels(renderer, &area, SDL_PIXELFORMAT_RGBA32, surface->pixels, surface->pitch) == 0 &&
                IMG_SavePNG(surface, file.c_str()) == 0;
        SDL_FreeSurface(surface);
    }
    if (saved) Log::Info("Screenshot written to " + file);
    return saved;
}

// The game playing the level being edited, with a line on top that says how to get back.
struct PlayTest {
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
        const auto* result = scene.LastEvent("level_result");
        if (!result) return {};
        const bool won = result->value("won", false);
        const int stars = result->value("stars", 0);
        return won ? "won with " + std::to_string(stars) + (stars == 1 ? " star" : " stars") : "lost";
    }
    SimulationScene scene;
    Platform::UI::Text* banner = nullptr;
    double resultShownAt = -1.0;
};

}  // namespace

std::optional<KeyPress> EditorWindow::KeyFrom(const SDL_Event& event) {
    if (event.type != SDL_KEYDOWN) return std::nullopt;
    const SDL_Keycode k = event.key.keysym.sym;
    const Uint16 mod = event.key.keysym.mod;
    KeyPress press{Key::Escape, (mod & KMOD_SHIFT) != 0, (mod & KMOD_CTRL) != 0};
    switch (k) {
        case SDLK_0: case SDLK_KP_0: press.key = Key::Digit0; break;
        case SDLK_1: case SDLK_KP_1: press.key = Key::Digit1; break;
        case SDLK_2: case SDLK_KP_2: press.key = Key::Digit2; break;
        case SDLK_3: case SDLK_KP_3: press.key = Key::Digit3; break;
        case SDLK_4: case SDLK_KP_4: press.key = Key::Digit4; break;
        case SDLK_5: case SDLK_KP_5: press.key = Key::Digit5; break;
        case SDLK_DELETE: case SDLK_BACKSPACE: press.key = Key::Delete; break;
        case SDLK_ESCAPE: press.key = Key::Escape; break;
        case SDLK_r: press.key = Key::R; break;
        case SDLK_PLUS: case SDLK_EQUALS: case SDLK_KP_PLUS: press.key = Key::Plus; break;
        case SDLK_MINUS: case SDLK_KP_MINUS: press.key = Key::Minus; break;
        case SDLK_w: press.key = Key::W; break;
        case SDLK_t: press.key = Key::T; break;
        case SDLK_l: press.key = Key::L; break;
        case SDLK_i: press.key = Key::I; break;
        case SDLK_s: press.key = Key::S; break;
        case SDLK_LEFTBRACKET: press.key = Key::BracketLeft; break;
        case SDLK_RIGHTBRACKET: press.key = Key::BracketRight; break;
        case SDLK_z: press.key = Key::Z; break;
        case SDLK_y: press.key = Key::Y; break;
        case SDLK_p: press.key = Key::P; break;
        case SDLK_n: press.key = Key::N; break;
        case SDLK_PAGEUP: press.key = Key::PageUp; break;
        case SDLK_PAGEDOWN: press.key = Key::PageDown; break;
        case SDLK_UP: press.key = Key::Up; break;
        case SDLK_DOWN: press.key = Key::Down; break;
        case SDLK_a: press.key = Key::A; break;
        case SDLK_b: press.key = Key::B; break;
        case SDLK_c: press.key = Key::C; break;
        case SDLK_d: press.key = Key::D; break;
        case SDLK_g: press.key = Key::G; break;
        case SDLK_v: press.key = Key::V; break;
        case SDLK_F1: press.key = Key::F1; break;
        case SDLK_QUESTION: press.key = Key::Question; break;
        case SDLK_SLASH: press.key = press.shift ? Key::Question : Key::Unknown; break;
        case SDLK_HOME: press.key = Key::Home; break;
        case SDLK_RETURN: case SDLK_KP_ENTER: press.key = Key::Enter; break;
        // Modifiers alone are not key presses.
        case SDLK_LSHIFT: case SDLK_RSHIFT: case SDLK_LCTRL: case SDLK_RCTRL: case SDLK_LALT: case SDLK_RALT:
        case SDLK_LGUI: case SDLK_RGUI: case SDLK_CAPSLOCK: case SDLK_NUMLOCKCLEAR: case SDLK_MODE: return std::nullopt;
        default: press.key = Key::Unknown; break;
    }
    if (press.key == Key::Unknown) {
        const char* name = SDL_GetKeyName(k);
        press.name = name && *name ? name : "That key";
    }
    return press;
}

int EditorWindow::Run(const Options& options) {
    const std::filesystem::path file = options.levels.empty() ? Kestrel::CoveRun::LevelsFile::DefaultPath() : std::filesystem::path(options.levels);
    LevelFileSession::OpenResult opened = LevelFileSession::Open(file);
    if (!opened.session) {
        std::fprintf(stderr, "coverun: the level editor cannot open the levels: %s\n", opened.error.c_str());
        return 1;
    }

    if (SDL_Init(SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "coverun: SDL cannot start (%s)\n", SDL_GetError());
        return 1;
    }
    Window::Options windowOptions;
    windowOptions.title = "CoveRun level editor";
    windowOptions.width = options.width;
    windowOptions.height = options.height;
    const char* software = std::getenv("COVERUN_SOFTWARE_RENDERER");
    windowOptions.software = software && *software && std::string(software) != "0";
    std::string error;
    std::unique_ptr<Window> window = Window::Open(windowOptions, error);
    if (!window) {
        std::fprintf(stderr, "coverun: cannot open a window for the level editor: %s.\n", error.c_str());
        SDL_Quit();
        return 1;
    }

    JournalOutput journal;
    if (!journal.Open(options.journal)) {
        SDL_Quit();
        return 1;
    }
    std::vector<SDL_Event> keys;
    SDL_AddEventWatch(CollectKeys, &keys);
    {
        EditorOptions editorOptions;
        editorOptions.width = std::max(window->Viewport().width, 1);
        editorOptions.height = std::max(window->Viewport().height, 1);
        EditorScene editor(std::move(*opened.session), options.level.value_or(0), editorOptions);
        journal.Follow(&editor.World());
        bool panning = false;
        Platform::Render::RenderSystem editorRender(editor.World(), window->Renderer());
        editor.World().AddSystem(&editorRender);
        std::unique_ptr<PlayTest> play;
        std::unique_ptr<Platform::Render::RenderSystem> playRender;

        const double limit = options.seconds ? *options.seconds : 1e18;
        double elapsed = 0.0;
        bool screenshotDone = options.screenshot.empty();
        const double screenshotAt = options.screenshotAt >= 0 ? options.screenshotAt : 2.0;
        Uint64 last = SDL_GetPerformanceCounter();
        const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
        bool running = true;
        while (running) {
            keys.clear();
            for (const Window::Event& e : window->PollEvents()) {
                using K = Window::Event::Kind;
                switch (e.kind) {
                    case K::Quit: running = play != nullptr || editor.RequestClose() ? false : running; break;
                    case K::PointerDown: Input::QueueDown(e.position); break;
                    case K::PointerMove: Input::QueueMove(e.position); break;
                    case K::PointerUp: Input::QueueUp(e.position); break;
                    default: break;
                }
            }
            if (GameApp::QuitSignalReceived()) {
                const std::string said = editor.OnQuitSignal(GameApp::QuitSignal());
                if (!said.empty()) std::fprintf(stderr, "%s\n", said.c_str());
                break;
            }
            if (!running || editor.CloseApproved()) break;
            const Display::Area viewport = window->Viewport();
            editor.SetViewport(viewport.width, viewport.height);
            editorRender.SetViewport({viewport.x, viewport.y, viewport.width, viewport.height});

            const Uint64 now = SDL_GetPerformanceCounter();
            const float dt = std::clamp(static_cast<float>(static_cast<double>(now - last) / frequency), 0.0f, MAX_FRAME_SECONDS);
            last = now;
            elapsed += dt;
            SDL_RenderSetViewport(window->Renderer(), nullptr);
            SDL_SetRenderDrawColor(window->Renderer(), 6, 32, 58, 255);
            SDL_RenderClear(window->Renderer());

            if (play) {
                bool leave = false;
                for (const SDL_Event& k : keys) {
                    if (const auto press = KeyFrom(k); press && press->key == Key::Escape) leave = true;
                }
                play->scene.camera->SetScreenSize({static_cast<float>(viewport.width), static_cast<float>(viewport.height)});
                playRender->SetViewport({viewport.x, viewport.y, viewport.width, viewport.height});
                play->scene.Step(1, dt);
                std::string outcome = play->Outcome();
                if (!outcome.empty() && play->resultShownAt < 0) {
                    play->resultShownAt = elapsed;
                    play->banner->text = "Play-test " + outcome + ". Back to the editor...";
                }
                if (play->resultShownAt >= 0 && elapsed - play->resultShownAt >= RESULT_SECONDS) leave = true;
                if (leave) {
                    if (outcome.empty()) outcome = "stopped";
                    play->scene.world.RemoveSystem(playRender.get());
                    playRender.reset();
                    play.reset();
                    Input::Reset();
                    editor.PlayTestEnded(outcome + ". The layout is as you left it.");
                }
            } else {
                const SDL_Keymod mods = SDL_GetModState();
                editor.SetModifiers((mods & KMOD_SHIFT) != 0, (mods & KMOD_CTRL) != 0);
                ViewEvents(editor, keys, viewport, panning);
                for (const SDL_Event& k : keys) {
                    if (const auto press = KeyFrom(k)) editor.OnKey(*press);
                }
                editor.Frame(dt);
                if (auto level = editor.TakePlayTestRequest()) {
                    play = std::make_unique<PlayTest>(*level, viewport.width, viewport.height);
                    playRender = std::make_unique<Platform::Render::RenderSystem>(play->scene.world, window->Renderer());
                    playRender->SetViewport({viewport.x, viewport.y, viewport.width, viewport.height});
                    play->scene.world.AddSystem(playRender.get());
                }
            }
            if (!screenshotDone && elapsed >= screenshotAt) {
                screenshotDone = true;
                if (!SavePicture(window->Renderer(), viewport, options.screenshot)) {
                    Platform::Render::OffscreenRenderer::Screenshot(play ? play->scene.world : editor.World(), viewport.width,
                                                                    viewport.height, options.screenshot);
                }
            }
            SDL_RenderPresent(window->Renderer());
            if (elapsed >= limit) {
                const std::string said = editor.KeepUnsavedWork("the --seconds limit");
                if (!said.empty()) std::fprintf(stderr, "%s\n", said.c_str());
                running = false;
            }

            const double period = 1.0 / std::max(Display::RefreshRate(), 1);
            const double spent = static_cast<double>(SDL_GetPerformanceCounter() - now) / frequency;
            if (!window->HasVsync() || spent < period * 0.5) {
                if (spent < period) SDL_Delay(static_cast<Uint32>((period - spent) * 1000.0));
            }
        }
        if (play) {
            play->scene.world.RemoveSystem(playRender.get());
            playRender.reset();
            play.reset();
        }
        editor.World().RemoveSystem(&editorRender);
        journal.Follow(nullptr);
    }
    SDL_DelEventWatch(CollectKeys, &keys);
    window.reset();
    SDL_Quit();
    return 0;
}

}  // namespace App::Editor
