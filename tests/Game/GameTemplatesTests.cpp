// The gameplay's object templates: each builds with its tag, layers, physics and references in
// place, and its animator knows every trigger the gameplay fires.
#include <gtest/gtest.h>

#include "App/GameTemplates.h"
#include "Game/Scripts/BoatBehaviour.h"
#include "Game/Scripts/BoatCollisionDetector.h"
#include "Game/Scripts/CharacterBehaviour.h"
#include "Game/Scripts/CollectableBehavior.h"
#include "Support/GameTestWorld.h"
#include "Game/Scripts/MovingObstacle/MovingObstacleBehaviour.h"
#include "Game/Scripts/MovingObstacle/MovingObstaclePathRenderer.h"
#include "Platform/Animator/Animator.h"
#include "Platform/Physics/Collider.h"
#include "Platform/Physics/Rigidbody.h"
#include "Platform/Render/Renderer.h"
#include "Platform/UI/Image.h"
#include "Game/Scripts/StartPointBehaviour.h"
#include "Game/Scripts/TrailBehaviour.h"
#include "Game/Scripts/WaitingTimerBehaviour.h"

namespace CoveRunTesting {
namespace {

namespace Layers = Kestrel::CoveRun::GameLayers;
using Platform::Animator::Animator;

// What the gameplay expects of one template. Triggers and states are looked up by name in the
// animator, so a name changed on one side only would show up here.
struct TemplateCase {
    const char* name;
    const char* tag;
    int layer;
    std::vector<const char*> triggers;  // fired by the gameplay on this template's animator
    std::vector<const char*> states;    // played by the gameplay
    std::vector<const char*> art;       // renderers somewhere in the tree
};

class GameTemplate : public ::testing::TestWithParam<TemplateCase> {};

TEST_P(GameTemplate, BuildsWithEverythingTheGameplayUses) {
    const TemplateCase& c = GetParam();
    GameTestWorld g;
    // Messages logged while the world was being built are dropped, so that the check for problems
    // at the end concerns this template.
    g.log.Clear();
    GameObject* go = Platform::Engine::ObjectTemplates::Instantiate(c.name);
    ASSERT_NE(go, nullptr);
    EXPECT_EQ(go->Tag(), c.tag);
    EXPECT_EQ(go->Layer(), c.layer);

    // Rows with neither triggers nor states skip this part, so those templates may come without an
    // animator.
    if (!c.triggers.empty() || !c.states.empty()) {
        // The whole tree is searched, inactive children included, since parts such as the boat's
        // wake start hidden.
        const auto animators = go->GetComponentsInChildren<Animator>(true);
        // Exactly one animator, or it would be unclear which of them the names below belong to.
        ASSERT_EQ(animators.size(), 1u) << c.name;
        Animator* animator = animators.front();
        for (const char* t : c.triggers) {
            // The trigger is set and then asked for again, so the test passes only if the animator
            // really has it.
            animator->SetTrigger(t);
            EXPECT_TRUE(animator->IsTriggerSet(Animator::StringToHash(t))) << c.name << " trigger " << t;
        }
        // States are only looked up, not played, so the order of the names has no influence.
        for (const char* s : c.states) EXPECT_TRUE(animator->HasState(Animator::StringToHash(s))) << c.name << " state " << s;
    }
    std::vector<std::string> art;
    for (auto* r : go->GetComponentsInChildren<Platform::Render::Renderer>(true)) art.push_back(r->art);
    // Each listed name must be found, but further renderers in the tree do no harm.
    for (const char* a : c.art) EXPECT_NE(std::find(art.begin(), art.end(), a), art.end()) << c.name << " art " << a;
    EXPECT_EQ(g.Problems(), "");
}

// The template's name becomes the test's name, so it must be unique and made of letters, digits
// and underscores only. The three boat rows differ in nothing else, because the skins must be
// interchangeable for the gameplay.
INSTANTIATE_TEST_SUITE_P(
    All, GameTemplate,
    ::testing::Values(
        TemplateCase{App::START_POINT_TEMPLATE, "Untagged", Layers::START_POINT, {"IdleAnimation", "LightHighlight"}, {}, {"StartPoint"}},
        TemplateCase{App::CHARACTER_TEMPLATE, Layers::CHARACTER_TAG, Layers::LEVEL_ITEMS, {"Idle", "Drown"}, {}, {"Swimmer", "Ring", "ZoneIndicator", "Splash"}},
        TemplateCase{App::COIN_TEMPLATE, Layers::COIN_TAG, Layers::LEVEL_ITEMS, {"PickUp"}, {"Idle"}, {"Coin"}},
        TemplateCase{App::ROCK_TEMPLATE, Layers::OBSTACLE_TAG, Layers::LEVEL_ITEMS, {}, {}, {"Rock"}},
        TemplateCase{App::MOVING_OBSTACLE_TEMPLATE, Layers::OBSTACLE_TAG, Layers::LEVEL_ITEMS, {}, {"Idle"}, {"ObstacleBoat", "Wake"}},
        TemplateCase{App::MOVING_OBSTACLE_PATH_RENDERER_TEMPLATE, "Untagged", 0, {}, {}, {"ObstacleRoute"}},
        TemplateCase{App::PATH_TRAIL_TEMPLATE, "Untagged", 0, {}, {}, {"Trail"}},
        TemplateCase{App::COIN_PICK_UP_PARTICLE_TEMPLATE, "Untagged", 0, {}, {}, {"CoinSparkle"}},
        TemplateCase{App::GROUND_TEMPLATE, Layers::GROUND_TAG, Layers::TOUCH, {}, {}, {}},
        TemplateCase{App::BOAT_TEMPLATE, Layers::BOAT_TAG, Layers::BOAT, {"Sinking"}, {"Idle"}, {"Boat", "Wake"}},
        TemplateCase{App::BOAT_RED_TEMPLATE, Layers::BOAT_TAG, Layers::BOAT, {"Sinking"}, {"Idle"}, {"Boat", "Wake"}},
        TemplateCase{App::BOAT_YELLOW_TEMPLATE, Layers::BOAT_TAG, Layers::BOAT, {"Sinking"}, {"Idle"}, {"Boat", "Wake"}}),
    [](const ::testing::TestParamInfo<TemplateCase>& p) { return std::string(p.param.name); });

TEST(GameTemplates, TheBoatsHullCarriesTheBodyTheTriggerAndTheDetector) {
    GameTestWorld g;
    GameObject* go = Platform::Engine::ObjectTemplates::Instantiate(App::BOAT_RED_TEMPLATE);
    auto* boat = go->GetComponent<Kestrel::CoveRun::BoatBehaviour>();
    ASSERT_NE(boat, nullptr);
    // All references are asserted together before the lines below follow them, as an empty one
    // would crash the test instead of failing it.
    ASSERT_TRUE(boat->graphicsOriginTransform && boat->graphicsRB && boat->graphicsAnimator && boat->particleRef &&
                boat->rotationPointerTransform && boat->graphicsHolderTransform);
    // The hull is a separate object from the boat's root, on a layer of its own: the root is on
    // the boat layer that touches look for, the hull carries what meets rocks and coins.
    GameObject& hull = boat->graphicsOriginTransform->gameObject();
    EXPECT_EQ(hull.Layer(), Layers::HULL);
    // Body, trigger and detector have to sit on the same object, so the overlaps of the moving
    // hull reach the detector.
    EXPECT_EQ(&boat->graphicsRB->gameObject(), &hull);
    auto* trigger = hull.GetComponent<Platform::Physics::Collider>();
    ASSERT_NE(trigger, nullptr);
    EXPECT_TRUE(trigger->IsTrigger());
    auto* detector = hull.GetComponent<Kestrel::CoveRun::BoatCollisionDetector>();
    ASSERT_NE(detector, nullptr);
    // The hull is detached from the boat in play, so the detector needs this direct reference and
    // cannot rely on finding the boat among its parents.
    EXPECT_EQ(detector->boat.Get(), boat);
    EXPECT_FALSE(boat->particleRef->ActiveSelf()) << "the wake shows only while sailing";
    // The root has a collider besides the hull's, so a press can find the boat without hitting the
    // hull layer.
    EXPECT_NE(go->GetComponent<Platform::Physics::Collider>(), nullptr) << "the leader answers presses on the boat layer";
}

TEST(GameTemplates, TheSwimmersTimerIsWiredToItsCanvasBarCrossAndFill) {
    GameTestWorld g;
    GameObject* go = Platform::Engine::ObjectTemplates::Instantiate(App::CHARACTER_TEMPLATE);
    auto* swimmer = go->GetComponent<Kestrel::CoveRun::CharacterBehaviour>();
    ASSERT_NE(swimmer, nullptr);
    // As with the boat, every reference is asserted before it is followed; the timer below is
    // reached through one of them.
    ASSERT_TRUE(swimmer->waitingTimerRef && swimmer->graphicsHolderTransform && swimmer->pickedUpParticleObject &&
                swimmer->bayRingObject && swimmer->zoneIdicatorObject && swimmer->zoneIndicatorSprRenderer);
    auto& timer = *swimmer->waitingTimerRef;
    ASSERT_TRUE(timer.canvasRef && timer.fillImage && timer.crossImageObject && timer.fillBarObject);
    // Being a child is enough, at whatever depth, because hiding a parent hides everything beneath
    // it.
    EXPECT_TRUE(timer.fillImage->gameObject().GetTransform().IsChildOf(&timer.fillBarObject->GetTransform()))
        << "hiding the bar hides its fill";
    // The cross and the pick-up effect start hidden, so a fresh swimmer shows neither before
    // something has happened to it.
    EXPECT_FALSE(timer.crossImageObject->ActiveSelf());
    EXPECT_FALSE(swimmer->pickedUpParticleObject->ActiveSelf());
}

TEST(GameTemplates, TheBoatsTabOffersEverySkinAndStartsWithTheFreeOne) {
    const auto tab = App::BoatsTab();
    // An assert, because the next lines index the first product.
    ASSERT_GE(tab.products.size(), 6u) << "the store offers at least six boats";
    // The first product is the boat a new player has, so it must be free and unlocked from the
    // beginning; a changed order of the list would break that.
    EXPECT_EQ(tab.products[0].objectTemplate, App::BOAT_TEMPLATE);
    EXPECT_TRUE(tab.products[0].unlockedByDefault);
    EXPECT_EQ(tab.products[0].price, 0);
    // No test world is created here, so the templates have to be registered by hand before they
    // can be looked up.
    App::RegisterGameTemplates();
    // A product whose template is not registered could be bought and selected, but there would be
    // no boat to build for it.
    for (const auto& p : tab.products) EXPECT_TRUE(Platform::Engine::ObjectTemplates::Has(p.objectTemplate)) << p.name;
}

}  // namespace
}  // namespace CoveRunTesting
