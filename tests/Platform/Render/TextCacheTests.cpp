// Labels are rasterised once and reused; pictures that stop being shown are let go, so a
// counter that changes every second cannot fill the memory.
#include "Platform/Render/TextCache.h"

#include <gtest/gtest.h>

#include <string>

namespace Platform::Render {
namespace {

// Each test gets a 64 by 64 software canvas in memory, so labels can be rasterised without a
// window. The tests build the cache on its renderer, ask for labels through Get and compare the
// texture and size that come back.
class TextCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        surface = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGBA32);
        renderer = SDL_CreateSoftwareRenderer(surface);
    }
    void TearDown() override {
        // The cache's textures belong to the renderer, and the renderer draws on the surface, so
        // they go in that order.
        cache.reset();
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<TextCache> cache;
};

TEST_F(TextCacheTest, ALabelIsMadeOnceAndGrowsWithItsSize) {
    // A missing font stops the test here, before it can show up as puzzling null textures.
    ASSERT_TRUE(FontLibrary::FindFace(true).has_value()) << "the test machine has the game's fonts";
    cache = std::make_unique<TextCache>(renderer);
    const auto small = cache->Get("LEVEL 1", 24, true, 0, TextCache::Align::Center);
    ASSERT_NE(small.texture, nullptr);
    const auto again = cache->Get("LEVEL 1", 24, true, 0, TextCache::Align::Center);
    EXPECT_EQ(again.texture, small.texture);
    const auto big = cache->Get("LEVEL 1", 48, true, 0, TextCache::Align::Center);
    // Twice the point size gives roughly twice the picture; asking for half as much again leaves
    // room for font rounding.
    EXPECT_GT(big.width, small.width * 3 / 2);
    EXPECT_GT(big.height, small.height * 3 / 2);
    // Both requests at 24 share one entry and 48 has its own.
    EXPECT_EQ(cache->Size(), 2u);
    // Wrapped at a narrow width, a long text takes several lines.
    const auto wrapped = cache->Get("TAP ANYWHERE TO PLAY", 24, true, 80, TextCache::Align::Center);
    EXPECT_LE(wrapped.width, 80);
    EXPECT_GT(wrapped.height, small.height * 2);
    EXPECT_EQ(cache->Get("", 24, true, 0, TextCache::Align::Center).texture, nullptr);
}

TEST_F(TextCacheTest, PicturesNotShownForAWhileAreDropped) {
    cache = std::make_unique<TextCache>(renderer);
    for (int second = 0; second < 300; ++second) {
        cache->Get("COINS " + std::to_string(second), 24, true, 0, TextCache::Align::Left);
        cache->Get("LEVEL 3", 24, true, 0, TextCache::Align::Left);  // shown all along
        cache->EndFrame();
    }
    // The extra 2 leaves room for the steady label and one counter at the edge of the kept frames.
    EXPECT_LE(cache->Size(), static_cast<std::size_t>(TextCache::KEEP_FRAMES + 2));
    const auto level = cache->Get("LEVEL 3", 24, true, 0, TextCache::Align::Left);
    EXPECT_NE(level.texture, nullptr);
}

}  // namespace
}  // namespace Platform::Render
