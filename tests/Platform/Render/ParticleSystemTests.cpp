// Effects simulate themselves on game time, the same with or without a window, and never touch
// the game's seeded random numbers.
#include "Platform/Render/ParticleSystem.h"

#include <gtest/gtest.h>

#include "Platform/Engine/Random.h"
#include "Support/RenderTestScene.h"

namespace Platform::Render {
namespace {

using Testing::RenderTestScene;
using Engine::GameObject;

// The effect's fields are set after AddComponent but before the first frame, which is when the
// burst goes out with them.
TEST(ParticleSystemTest, ABurstEmitsOnceAndIsOverWhenItsParticlesAreGone) {
    RenderTestScene scene;
    GameObject* go = scene.At("Sparkle", 1, 2);
    auto* p = go->AddComponent<ParticleSystem>();
    p->burstCount = 9;
    p->lifetime = 0.5f;
    scene.Frame();
    EXPECT_EQ(p->Particles().size(), 9u);
    EXPECT_TRUE(p->IsPlaying());
    for (const auto& particle : p->Particles()) EXPECT_LE(particle.lifetime, 0.5f + 1e-6);
    // At about 0.3 seconds all nine particles are still alive. The second run brings the total to
    // about 0.6, past the longest life of 0.5, so none are left and the effect counts as finished.
    scene.Run(0.3f);
    EXPECT_EQ(p->Particles().size(), 9u) << "nothing more is emitted by a burst";
    scene.Run(0.3f);
    EXPECT_TRUE(p->Particles().empty());
    EXPECT_FALSE(p->IsPlaying());
    p->Play();
    scene.Frame();
    EXPECT_EQ(p->Particles().size(), 9u) << "playing again bursts again";
}

// A lifetime of 5 seconds outlasts the 1.5 seconds simulated, so no particle expires and the
// counts show emission alone. Zero speed keeps each one exactly where it was laid.
TEST(ParticleSystemTest, ContinuousFoamStaysWhereItWasLaid) {
    RenderTestScene scene;
    GameObject* go = scene.At("Wake", 0, 0);
    auto* p = go->AddComponent<ParticleSystem>();
    p->kind = ParticleSystem::Kind::Continuous;
    p->emissionRate = 30;
    p->lifetime = 5;
    p->speed = 0;
    scene.Run(1.0f);
    const std::size_t afterOneSecond = p->Particles().size();
    // 30 a second for one second gives 30; the margin of 2 allows for how frames divide that
    // second.
    EXPECT_NEAR(static_cast<double>(afterOneSecond), 30.0, 2.0);
    // The emitter sails off; what it laid stays behind on the water.
    go->GetTransform().SetPosition({5, 0, 0});
    scene.Run(0.5f);
    int atOrigin = 0, atNewPlace = 0;
    for (const auto& particle : p->Particles()) {
        atOrigin += std::fabs(particle.position.x) < 1e-4f ? 1 : 0;
        atNewPlace += std::fabs(particle.position.x - 5) < 1e-4f ? 1 : 0;
    }
    EXPECT_EQ(static_cast<std::size_t>(atOrigin), afterOneSecond);
    // Half a second at the new place should lay about 15, so more than 10 leaves room for frame
    // timing.
    EXPECT_GT(atNewPlace, 10);
}

TEST(ParticleSystemTest, ADisabledEffectDropsItsParticlesAndAPausedGameFreezesThem) {
    RenderTestScene scene;
    GameObject* go = scene.At("Splash", 0, 0);
    auto* p = go->AddComponent<ParticleSystem>();
    p->lifetime = 1;
    scene.Frame();
    ASSERT_FALSE(p->Particles().empty());
    const float age = p->Particles().front().age;
    scene.world.SetTimeScale(0);
    scene.Run(0.5f);
    EXPECT_FLOAT_EQ(p->Particles().front().age, age);
    scene.world.SetTimeScale(1);
    // The particles must be gone at once, with no frame run in between.
    go->SetActive(false);
    EXPECT_TRUE(p->Particles().empty());
}

TEST(ParticleSystemTest, EffectsLeaveTheGamesRandomSequenceAlone) {
    // Notes the first value after seed 42, seeds again, then runs three effects. If any of them
    // drew from the game's generator, the next value would be a later one in the sequence.
    Engine::Random::Seed(42);
    const float first = Engine::Random::Value();
    Engine::Random::Seed(42);
    {
        RenderTestScene scene;
        for (int i = 0; i < 3; ++i) scene.At("Splash", 0, 0)->AddComponent<ParticleSystem>();
        scene.Run(0.2f);
    }
    EXPECT_FLOAT_EQ(Engine::Random::Value(), first);
}

}  // namespace
}  // namespace Platform::Render
