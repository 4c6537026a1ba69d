// Pictures the renderer keeps between frames (the sea's light, text) must never outlive what
// they were drawn from: after a new palette, a new size or a new level, a renderer that has
// drawn before must give exactly the picture a fresh one gives.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "Platform/Application/Paths.h"
#include "Platform/Render/OffscreenRenderer.h"
#include "Platform/Render/Palette.h"
#include "Platform/Render/RenderSystem.h"
#include "Support/RenderTestScene.h"

namespace Platform::Render {
namespace {

namespace fs = std::filesystem;
using Testing::RenderTestScene;

bool SamePixels(SDL_Surface* a, SDL_Surface* b) {
    if (a->w != b->w || a->h != b->h) return false;
    for (int y = 0; y < a->h; ++y) {
        if (std::memcmp(static_cast<const Uint8*>(a->pixels) + y * a->pitch, static_cast<const Uint8*>(b->pixels) + y * b->pitch,
                        static_cast<std::size_t>(a->w) * 4) != 0) {
            return false;
        }
    }
    return true;
}

// A surface and software renderer whose picture can take any viewport size.
struct Target {
    Target(int w, int h) {
        surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        renderer = SDL_CreateSoftwareRenderer(surface);
    }
    ~Target() {
        system.reset();
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
    void Draw(Engine::World& world, SDL_Rect viewport) {
        if (!system) {
            system = std::make_unique<RenderSystem>(world, renderer);
            system->SetSoftwareSurface(surface);
        }
        SDL_RenderSetViewport(renderer, nullptr);
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 0);
        SDL_RenderClear(renderer);
        system->SetViewport(viewport);
        system->DrawFrame();
        SDL_RenderPresent(renderer);
    }
    SDL_Surface* surface;
    SDL_Renderer* renderer;
    std::unique_ptr<RenderSystem> system;
};

class CachedLayersTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("coverun-layers-" + std::to_string(std::random_device{}()));
        fs::create_directories(dir);
        scene.Model("Coin", 1, 2, {0.5f, 0.1f, 0.5f});
        scene.Model("Rock", -2, -3, {1.2f, 1, 1.2f});
    }
    void TearDown() override {
        Palette::Load(Application::Paths::AssetsDir() / "palette.json");
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    fs::path dir;
    RenderTestScene scene;
};

TEST_F(CachedLayersTest, ANewPaletteRedrawsTheSeaEvenWhereTheOldOneLay) {
    OffscreenRenderer reused(270, 480);
    reused.Render(scene.world);
    std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> before(SDL_DuplicateSurface(reused.Surface()), SDL_FreeSurface);
    // Loaded twice: the second palette is likely to be allocated where the first one was.
    for (const char* deep : {"#102030", "#401020"}) {
        std::ofstream(dir / "palette.json") << std::string("{\"sea\": {\"deep\": \"") + deep + "\", \"mid\": \"#205060\"}}";
        Palette::Load(dir / "palette.json");
        reused.Render(scene.world);
        OffscreenRenderer fresh(270, 480);
        fresh.Render(scene.world);
        EXPECT_TRUE(SamePixels(reused.Surface(), fresh.Surface())) << "palette with sea.deep " << deep;
        EXPECT_FALSE(SamePixels(reused.Surface(), before.get())) << "the new palette did not show at all";
    }
}

TEST_F(CachedLayersTest, ANewSizeRedrawsTheSeaAtThatSize) {
    Target reused(540, 960), fresh(540, 960);
    reused.Draw(scene.world, {0, 0, 540, 960});
    reused.Draw(scene.world, {30, 40, 270, 480});  // a window made smaller, letterboxed
    fresh.Draw(scene.world, {30, 40, 270, 480});
    EXPECT_TRUE(SamePixels(reused.surface, fresh.surface));
    EXPECT_TRUE(reused.system->DrewDirectly());
}

TEST_F(CachedLayersTest, ANewLevelIsDrawnAsAFreshRendererDrawsIt) {
    OffscreenRenderer reused(270, 480);
    reused.Render(scene.world);
    // The level's objects go and others come, as a level change does.
    for (auto* m : scene.world.FindObjectsOfType<MeshRenderer>()) scene.world.Destroy(&m->gameObject());
    scene.world.Frame(0.0f);
    scene.Model("Swimmer", 0, 1, {0.6f, 0.6f, 0.6f});
    scene.Trail({{-2, 0, -4}, {0, 0, -1}, {2, 0, 3}});
    reused.Render(scene.world);
    OffscreenRenderer fresh(270, 480);
    fresh.Render(scene.world);
    EXPECT_TRUE(SamePixels(reused.Surface(), fresh.Surface()));
}

}  // namespace
}  // namespace Platform::Render
