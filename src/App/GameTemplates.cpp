// Sections: tuning · animators · level objects (start point, swimmer, coin, rock, moving
// obstacle and its route line) · route trail and effects · ground · boat skins · registration.
#include "App/GameTemplates.h"

#include <map>

#include "App/StorePrices.h"

#include <string>

#include "Game/Scripts/BoatBehaviour.h"
#include "Game/Scripts/BoatCollisionDetector.h"
#include "Game/Scripts/CharacterBehaviour.h"
#include "Game/Scripts/CollectableBehavior.h"
#include "Game/Scripts/EffectAutoHide.h"
#include "Game/Scripts/GameLayers.h"
#include "Game/Scripts/GameTuning.h"
#include "Game/Scripts/MovingObstacle/MovingObstacleBehaviour.h"
#include "Game/Scripts/MovingObstacle/MovingObstaclePathRenderer.h"
#include "Platform/Animator/Animator.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/ObjectTemplates.h"
#include "Platform/Engine/Transform.h"
#include "Platform/Physics/BoxCollider.h"
#include "Platform/Physics/Rigidbody.h"
#include "Platform/Physics/SphereCollider.h"
#include "Platform/Render/LineRenderer.h"
#include "Platform/Render/MeshRenderer.h"
#include "Platform/Render/ParticleSystem.h"
#include "Platform/Render/SpriteRenderer.h"
#include "Platform/Render/TrailRenderer.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/Image.h"
#include "Game/Scripts/StartPointBehaviour.h"
#include "Game/Scripts/TrailBehaviour.h"
#include "Game/Scripts/WaitingTimerBehaviour.h"

namespace App {

using Kestrel::CoveRun::GameLayers::BOAT;
using Kestrel::CoveRun::GameLayers::HULL;
using Kestrel::CoveRun::GameLayers::LEVEL_ITEMS;
using Kestrel::CoveRun::GameLayers::START_POINT;
using Kestrel::CoveRun::GameLayers::TOUCH;
using Platform::Animator::Animator;
using Platform::Animator::AnimatorDefinition;
using Platform::Engine::Color;
using Platform::Engine::GameObject;
using Platform::Engine::Vector2;
using Platform::Engine::Vector3;
namespace Layers = Kestrel::CoveRun::GameLayers;

// --- Tuning: the gameplay numbers live in GameTuning.h; the colours of the templates here --------

namespace {

using namespace Kestrel::CoveRun::GameTuning;  // speeds, timings and sizes

constexpr Color BAR_BACK_COLOR{0.1f, 0.12f, 0.18f, 0.75f};
constexpr Color BAR_FILL_COLOR{0.35f, 0.85f, 0.35f, 1.0f};
constexpr Color CROSS_COLOR{0.9f, 0.2f, 0.2f, 1.0f};
// Used twice in MakeCharacter: as the zone sprite's starting colour and as the swimmer's
// unselectedZoneColor. Sharing one constant means a freshly built swimmer already shows its
// unselected look; splitting them would make the two differ.
constexpr Color ZONE_COLOR{1.0f, 1.0f, 1.0f, 0.55f};
constexpr Color TRAIL_COLOR{1.0f, 1.0f, 1.0f, 0.9f};
constexpr Color OBSTACLE_ROUTE_COLOR{1.0f, 1.0f, 1.0f, 0.45f};

// Creates a child that takes over the layer its parent has at this moment. The layer is copied
// once, not linked, so a builder has to call SetLayer on the parent before it adds children; a
// later change on the parent would leave the children on the old layer.
GameObject* Child(GameObject* parent, const std::string& name, Vector3 localPosition = {}) {
    GameObject* go = GameObject::Create(name, parent);
    go->GetTransform().SetLocalPosition(localPosition);
    go->SetLayer(parent->Layer());
    return go;
}

// Adds the collider and returns it for further tuning. With `trigger` true it is set up to report
// overlaps rather than to block; the tappable and collectable objects here use it that way.
Platform::Physics::SphereCollider* Sphere(GameObject* go, float radius, bool trigger) {
    auto* c = go->AddComponent<Platform::Physics::SphereCollider>();
    c->SetRadius(radius);
    c->SetIsTrigger(trigger);
    return c;
}

Platform::Physics::BoxCollider* Box(GameObject* go, Vector3 size, bool trigger) {
    auto* c = go->AddComponent<Platform::Physics::BoxCollider>();
    c->SetSize(size);
    c->SetIsTrigger(trigger);
    return c;
}

// `art` is a key by name, so the string has to match what the renderer knows. `size` takes the
// same kind of vector as Box, which lets rocks, moving obstacles and hulls pass one constant to
// both and keep the picture and the collider equal.
Platform::Render::MeshRenderer* Mesh(GameObject* go, const std::string& art, Vector3 size, Color color = Color::White()) {
    auto* m = go->AddComponent<Platform::Render::MeshRenderer>();
    m->art = art;
    m->size = size;
    m->color = color;
    return m;
}

// `sortingOrder` ranks the flat layers against each other. In this file route lines and trails use
// -1, the swimmer's zone 0, the start marker 1 and the swimmer's ring 2.
Platform::Render::SpriteRenderer* Sprite(GameObject* go, const std::string& art, Vector2 size, int sortingOrder,
                                         Color color = Color::White()) {
    auto* s = go->AddComponent<Platform::Render::SpriteRenderer>();
    s->art = art;
    s->size = size;
    s->sortingOrder = sortingOrder;
    s->color = color;
    return s;
}

Platform::Render::ParticleSystem* Particles(GameObject* go, const std::string& art,
                                            Platform::Render::ParticleSystem::Kind kind) {
    auto* p = go->AddComponent<Platform::Render::ParticleSystem>();
    p->art = art;
    p->kind = kind;
    return p;
}

// --- Animators ----------------------------------------------------------------------------

// Every state and trigger the gameplay drives; triggers may restart their own state so that a
// repeated trigger is always consumed rather than left pending.
AnimatorDefinition HullAnimator() {
    AnimatorDefinition d;
    // AnyState takes the trigger name first and the target state second. Here both are "Sinking",
    // so renaming one does not rename the other.
    d.State("Idle", 2.0f).State("Sinking", 1.5f, false).AnyState("Sinking", "Sinking");
    return d;
}

AnimatorDefinition SwimmerAnimator() {
    AnimatorDefinition d;
    d.State("Idle", 1.6f).State("Drown", 1.2f, false).AnyState("Idle", "Idle").AnyState("Drown", "Drown");
    return d;
}

AnimatorDefinition StartPointAnimator() {
    AnimatorDefinition d;
    // The trigger names differ from the state names: "IdleAnimation" leads to "Idle" and
    // "LightHighlight" to "Light". Code that drives this animator has to use the trigger names.
    d.State("Idle", 1.5f).State("Light", 0.8f).AnyState("IdleAnimation", "Idle").AnyState("LightHighlight", "Light");
    return d;
}

AnimatorDefinition CoinAnimator() {
    AnimatorDefinition d;
    d.State("Idle", 1.0f).State("PickUp", 0.5f, false).AnyState("PickUp", "PickUp");
    return d;
}

AnimatorDefinition ObstacleAnimator() {
    AnimatorDefinition d;
    d.State("Idle", 1.5f).State("Sinking", 1.5f, false);
    return d;
}

// --- Level objects ------------------------------------------------------------------------

GameObject* MakeStartPoint() {
    // The collider, animator and behaviour sit on the root, while the picture is on a child. The
    // behaviour reaches the sprite only through the pointer wired here, so the marker has to be
    // built first.
    GameObject* root = GameObject::Create(START_POINT_TEMPLATE);
    root->SetLayer(START_POINT);
    Sphere(root, START_POINT_TOUCH_RADIUS, true);
    root->AddComponent<Animator>(StartPointAnimator());
    GameObject* marker = Child(root, "Marker");
    auto* sprite = Sprite(marker, "StartPoint", START_POINT_SPRITE_SIZE, 1);
    auto* behaviour = root->AddComponent<Kestrel::CoveRun::StartPointBehaviour>();
    behaviour->graphicsSpRenderer = sprite;
    return root;
}

// The waiting timer: a small canvas of its own above the swimmer. Its images carry no
// RectTransform, so the screen's UI leaves them alone; the world renderer draws them at the
// timer's place.
Kestrel::CoveRun::WaitingTimerBehaviour* MakeTimer(GameObject* swimmer) {
    // The timer is lifted off the swimmer along z by TIMER_OFFSET_Z and inherits the swimmer's
    // layer through Child. The canvas, bar and cross are built first because the behaviour added
    // at the end is handed pointers to all of them.
    GameObject* timerObject = Child(swimmer, "Timer", {0.0f, 0.0f, TIMER_OFFSET_Z});
    auto* canvas = timerObject->AddComponent<Platform::UI::Canvas>();
    canvas->sortingOrder = 5;

    GameObject* bar = Child(timerObject, "Bar");
    auto* back = bar->AddComponent<Platform::UI::Image>();
    back->sprite = "TimerBar";
    back->color = BAR_BACK_COLOR;
    back->raycastTarget = false;

    // The fill is a child of the bar, so the background and the fill form one unit under the
    // single fillBarObject reference, separate from the cross.
    GameObject* fillObject = Child(bar, "Fill");
    auto* fill = fillObject->AddComponent<Platform::UI::Image>();
    fill->sprite = "TimerBar";
    fill->color = BAR_FILL_COLOR;
    // A filled horizontal image shows a fraction of its width, so the bar can shrink or grow
    // without resizing the object.
    fill->type = Platform::UI::Image::Type::Filled;
    fill->fillMethod = Platform::UI::Image::FillMethod::Horizontal;
    fill->fillOrigin = 0;
    fill->raycastTarget = false;

    GameObject* crossObject = Child(timerObject, "Cross");
    auto* cross = crossObject->AddComponent<Platform::UI::Image>();
    cross->sprite = "Cross";
    cross->color = CROSS_COLOR;
    cross->raycastTarget = false;
    // The cross starts hidden, so a new timer shows only the bar; the behaviour holds the object
    // itself and can switch it on.
    crossObject->SetActive(false);

    auto* timer = timerObject->AddComponent<Kestrel::CoveRun::WaitingTimerBehaviour>();
    timer->canvasRef = canvas;
    timer->fillImage = fill;
    timer->crossImageObject = crossObject;
    timer->fillBarObject = bar;
    return timer;
}

// Builds a swimmer as a tagged trigger with separate children for zone, ring, model and splash, so
// that CharacterBehaviour can show, hide or move each one on its own. The behaviour comes last
// because it needs the pointers to all of these parts.
GameObject* MakeCharacter() {
    GameObject* root = GameObject::Create(CHARACTER_TEMPLATE);
    root->SetTag(Layers::CHARACTER_TAG);
    root->SetLayer(LEVEL_ITEMS);
    Sphere(root, SWIMMER_RADIUS, true);
    root->AddComponent<Animator>(SwimmerAnimator());

    GameObject* zone = Child(root, "ZoneIndicator");
    // The sprites scale with the collider. The ring below is 2 radii wide, exactly the diameter of
    // the trigger, and the zone is 3 radii. With a radius of 0.5 the ring would be 1.0 wide and
    // the zone 1.5, so changing SWIMMER_RADIUS keeps them in proportion.
    auto* zoneSprite = Sprite(zone, "ZoneIndicator", {SWIMMER_RADIUS * 3.0f, SWIMMER_RADIUS * 3.0f}, 0, ZONE_COLOR);
    GameObject* ring = Child(root, "Ring");
    Sprite(ring, "Ring", {SWIMMER_RADIUS * 2.0f, SWIMMER_RADIUS * 2.0f}, 2);
    GameObject* graphics = Child(root, "Graphics");
    Mesh(graphics, "Swimmer", {0.6f, 0.6f, 0.6f});
    GameObject* splash = Child(root, "Splash");
    Particles(splash, "Splash", Platform::Render::ParticleSystem::Kind::Burst);
    splash->AddComponent<Kestrel::CoveRun::EffectAutoHide>()->seconds = SPLASH_SECONDS;
    // Built inactive, so the burst does not show until something activates the object;
    // EffectAutoHide carries the time it may stay visible.
    splash->SetActive(false);

    auto* timer = MakeTimer(root);

    auto* swimmer = root->AddComponent<Kestrel::CoveRun::CharacterBehaviour>();
    swimmer->unselectedZoneColor = ZONE_COLOR;
    swimmer->waitingTimerRef = timer;
    swimmer->graphicsHolderTransform = &graphics->GetTransform();
    swimmer->pickedUpParticleObject = splash;
    swimmer->bayRingObject = ring;
    swimmer->zoneIdicatorObject = zone;
    swimmer->zoneIndicatorSprRenderer = zoneSprite;
    return root;
}

// The trigger is on the root and the mesh on a child, and the behaviour gets pointers to both the
// animator and the mesh renderer.
GameObject* MakeCoin() {
    GameObject* root = GameObject::Create(COIN_TEMPLATE);
    root->SetTag(Layers::COIN_TAG);
    root->SetLayer(LEVEL_ITEMS);
    Sphere(root, COIN_RADIUS, true);
    auto* animator = root->AddComponent<Animator>(CoinAnimator());
    GameObject* graphics = Child(root, "Graphics");
    // The coin is drawn 1.6 radii wide inside a trigger 2 radii wide, so it is collected slightly
    // before a boat touches the picture. With a radius of 0.5 the mesh is 0.8 wide and the trigger
    // 1.0.
    auto* mesh = Mesh(graphics, "Coin", {COIN_RADIUS * 1.6f, 0.1f, COIN_RADIUS * 1.6f});
    auto* coin = root->AddComponent<Kestrel::CoveRun::CollectableBehavior>();
    coin->animator = animator;
    coin->meshRenderer = mesh;
    coin->currency = Platform::TemplateCore::CurrencyType::Coins;
    return root;
}

// Shares OBSTACLE_TAG with the moving obstacle, so a check by tag treats both alike. The
// difference is in the collider: the rock's box is solid, the moving obstacle's is a trigger.
GameObject* MakeRock() {
    GameObject* root = GameObject::Create(ROCK_TEMPLATE);
    root->SetTag(Layers::OBSTACLE_TAG);
    root->SetLayer(LEVEL_ITEMS);
    Box(root, ROCK_SIZE, false);
    GameObject* graphics = Child(root, "Graphics");
    Mesh(graphics, "Rock", ROCK_SIZE);
    return root;
}

// The root carries the collider and the behaviour. The model below it carries the animator, and
// the mesh sits one level deeper in the holder, so root, model and holder can each be moved or
// turned separately by the behaviour.
GameObject* MakeMovingObstacle() {
    GameObject* root = GameObject::Create(MOVING_OBSTACLE_TEMPLATE);
    root->SetTag(Layers::OBSTACLE_TAG);
    root->SetLayer(LEVEL_ITEMS);
    Box(root, OBSTACLE_SIZE, true);

    GameObject* model = Child(root, "Graphics");
    auto* animator = model->AddComponent<Animator>(ObstacleAnimator());
    GameObject* holder = Child(model, "GraphicsHolder");
    Mesh(holder, "ObstacleBoat", OBSTACLE_SIZE);
    GameObject* pointer = Child(model, "RotationPointer");

    // Half the length back along z puts the wake at the rear edge of the model: a length of 2
    // gives z = -1. It hangs from the root, not from the model, so it does not follow a turn
    // applied to the model alone.
    GameObject* wake = Child(root, "Wake", {0.0f, 0.0f, -OBSTACLE_SIZE.z * 0.5f});
    Particles(wake, "Wake", Platform::Render::ParticleSystem::Kind::Continuous);
    wake->SetActive(false);

    auto* obstacle = root->AddComponent<Kestrel::CoveRun::MovingObstacleBehaviour>();
    obstacle->pathPointsOffset = OBSTACLE_PATH_POINTS_OFFSET;
    obstacle->graphicsOriginTransform = &model->GetTransform();
    obstacle->graphicsHolderTransform = &holder->GetTransform();
    obstacle->rotationPointerTransform = &pointer->GetTransform();
    obstacle->graphicsAnimator = animator;
    obstacle->particleRef = wake;
    return root;
}

GameObject* MakeMovingObstaclePathRenderer() {
    GameObject* root = GameObject::Create(MOVING_OBSTACLE_PATH_RENDERER_TEMPLATE);
    auto* line = root->AddComponent<Platform::Render::LineRenderer>();
    line->art = "ObstacleRoute";
    line->width = OBSTACLE_ROUTE_WIDTH;
    line->dashed = true;
    line->color = OBSTACLE_ROUTE_COLOR;
    // Below 0, so the route is ordered under the zone, marker and ring sprites.
    line->sortingOrder = -1;
    root->AddComponent<Kestrel::CoveRun::MovingObstaclePathRenderer>()->lineRenderer = line;
    return root;
}

// --- Route trail and effects --------------------------------------------------------------

GameObject* MakePathTrail() {
    GameObject* root = GameObject::Create(PATH_TRAIL_TEMPLATE);
    auto* trail = root->AddComponent<Platform::Render::TrailRenderer>();
    trail->art = "Trail";
    trail->minVertexDistance = TRAIL_MIN_VERTEX_DISTANCE;
    // Equal widths and equal colours at both ends give a trail that neither tapers nor fades along
    // its length.
    trail->startWidth = TRAIL_WIDTH;
    trail->endWidth = TRAIL_WIDTH;
    trail->startColor = TRAIL_COLOR;
    trail->endColor = TRAIL_COLOR;
    trail->color = TRAIL_COLOR;
    trail->sortingOrder = -1;
    auto* behaviour = root->AddComponent<Kestrel::CoveRun::TrailBehaviour>();
    behaviour->trailRendererRef = trail;
    // Has to come after the behaviour is added, because the starting material is read from that
    // component's own normalMaterial.
    trail->material = behaviour->normalMaterial;
    return root;
}

// The effect sits on the root and is left active, unlike the splashes, which are children built
// inactive inside their owners.
GameObject* MakeCoinPickUpParticle() {
    GameObject* root = GameObject::Create(COIN_PICK_UP_PARTICLE_TEMPLATE);
    auto* particles = Particles(root, "CoinSparkle", Platform::Render::ParticleSystem::Kind::Burst);
    particles->sortingOrder = 3;
    root->AddComponent<Kestrel::CoveRun::EffectAutoHide>()->seconds = COIN_SPARKLE_SECONDS;
    return root;
}

// --- Ground -------------------------------------------------------------------------------

GameObject* MakeGround() {
    GameObject* root = GameObject::Create(GROUND_TEMPLATE);
    root->SetTag(Layers::GROUND_TAG);
    root->SetLayer(TOUCH);
    // A solid box, not a trigger. With a height of 2 the centre goes to y = -1 and the box spans
    // -2 to 0, so placing the object at sea level puts the surface exactly there.
    auto* box = Box(root, GROUND_SIZE, false);
    box->SetCenter({0.0f, -GROUND_SIZE.y * 0.5f, 0.0f});  // top face at the object's height
    return root;
}

// --- Boat skins ---------------------------------------------------------------------------

// One product of the skins store: its template, hull colour (the renderer draws the palette skin
// nearest to it), the name the store shows and its price in Coins.
struct BoatSkin {
    // Serves as the template key, the name of the created object, the key into the store prices
    // and the product's template reference, so all four change together.
    const char* name;
    Color color;
    const char* title;
    // A fallback only: BoatsTab uses it when the store prices have no entry for this name.
    int price;
};

// The leader (touch target, BoatBehaviour, heading helper) holds the hull as a child until the
// behaviour's Init detaches it; the hull carries the body, the trigger and the model.
GameObject* MakeBoat(const BoatSkin& skin) {
    GameObject* root = GameObject::Create(skin.name);
    root->SetTag(Layers::BOAT_TAG);
    root->SetLayer(BOAT);
    Sphere(root, BOAT_TOUCH_RADIUS, true);
    GameObject* pointer = Child(root, "RotationPointer");

    GameObject* hull = Child(root, "Hull");
    // Set before any child of the hull is created, so the holder, wake and splash inherit HULL
    // while the rotation pointer above stays on BOAT. Moving this line down would leave those
    // children on the leader's layer.
    hull->SetLayer(HULL);
    auto* body = hull->AddComponent<Platform::Physics::Rigidbody>();
    // A kinematic body is moved by code, not by forces. Mass and drag have no effect while it
    // stays so, but are in place should the flag be cleared.
    body->SetIsKinematic(true);
    body->SetMass(HULL_MASS);
    body->SetDrag(HULL_DRAG);
    Box(hull, HULL_SIZE, true);
    auto* animator = hull->AddComponent<Animator>(HullAnimator());
    GameObject* holder = Child(hull, "GraphicsHolder");
    Mesh(holder, "Boat", HULL_SIZE, skin.color);
    GameObject* wake = Child(hull, "Wake", {0.0f, 0.0f, -HULL_SIZE.z * 0.5f});
    Particles(wake, "Wake", Platform::Render::ParticleSystem::Kind::Continuous);
    wake->SetActive(false);
    // Placed ahead of the centre, at 0.35 of the hull length: a length of 2 gives z = 0.7, inside
    // the front edge at 1.0.
    GameObject* splash = Child(hull, "SinkSplash", {0.0f, 0.0f, HULL_SIZE.z * 0.35f});
    Particles(splash, "Splash", Platform::Render::ParticleSystem::Kind::Burst)->sortingOrder = 4;
    splash->AddComponent<Kestrel::CoveRun::EffectAutoHide>()->seconds = SPLASH_SECONDS;
    splash->SetActive(false);

    // The behaviour keeps direct pointers to the hull's parts, so these links do not depend on the
    // hull staying a child of the leader.
    auto* boat = root->AddComponent<Kestrel::CoveRun::BoatBehaviour>();
    boat->movementSpeed = BOAT_MOVEMENT_SPEED;
    boat->graphicsRB = body;
    boat->graphicsOriginTransform = &hull->GetTransform();
    boat->graphicsHolderTransform = &holder->GetTransform();
    boat->rotationPointerTransform = &pointer->GetTransform();
    boat->graphicsAnimator = animator;
    boat->particleRef = wake;
    boat->sinkSplashObject = splash;

    // The detector sits beside the hull's trigger and body and gets an explicit pointer to the
    // leader, since after the hull is detached it could no longer be found by walking up the
    // parents.
    hull->AddComponent<Kestrel::CoveRun::BoatCollisionDetector>()->boat = boat;
    return root;
}

// The order of the rows matters: BoatsTab numbers products by position, so Classic is 0 and Berry
// is 5. Inserting or moving a row shifts the ids of those after it, while adding at the end keeps
// them.
constexpr BoatSkin BOAT_SKINS[] = {
    {BOAT_TEMPLATE, {1.0f, 1.0f, 1.0f, 1.0f}, "Classic", 0},
    // Built-in prices; the shipped ones are data (StorePrices).
    {BOAT_RED_TEMPLATE, {0.90f, 0.22f, 0.20f, 1.0f}, "Coral", 14},
    {BOAT_YELLOW_TEMPLATE, {1.0f, 0.82f, 0.18f, 1.0f}, "Sunny", 40},
    {BOAT_LAGOON_TEMPLATE, {0.18f, 0.77f, 0.71f, 1.0f}, "Lagoon", 70},
    {BOAT_MIDNIGHT_TEMPLATE, {0.17f, 0.18f, 0.26f, 1.0f}, "Midnight", 105},
    {BOAT_BERRY_TEMPLATE, {0.56f, 0.27f, 0.68f, 1.0f}, "Berry", 150},
};

}  // namespace

// --- Registration -------------------------------------------------------------------------

void RegisterGameTemplates() {
    using Platform::Engine::ObjectTemplates;
    Layers::RegisterLayerNames();
    // Each call pairs a key with a builder function, not with a finished object. The builder names
    // its root with the same constant, so the two should be changed together.
    ObjectTemplates::Register(START_POINT_TEMPLATE, MakeStartPoint);
    ObjectTemplates::Register(CHARACTER_TEMPLATE, MakeCharacter);
    ObjectTemplates::Register(PATH_TRAIL_TEMPLATE, MakePathTrail);
    ObjectTemplates::Register(MOVING_OBSTACLE_TEMPLATE, MakeMovingObstacle);
    ObjectTemplates::Register(MOVING_OBSTACLE_PATH_RENDERER_TEMPLATE, MakeMovingObstaclePathRenderer);
    ObjectTemplates::Register(COIN_PICK_UP_PARTICLE_TEMPLATE, MakeCoinPickUpParticle);
    ObjectTemplates::Register(COIN_TEMPLATE, MakeCoin);
    ObjectTemplates::Register(ROCK_TEMPLATE, MakeRock);
    ObjectTemplates::Register(GROUND_TEMPLATE, MakeGround);
    for (const BoatSkin& skin : BOAT_SKINS) {
        // The skin is captured by value, so each builder keeps its own row after the loop ends.
        // One MakeBoat thus serves every skin, and a new row in the table needs no further
        // registration.
        ObjectTemplates::Register(skin.name, [skin] { return MakeBoat(skin); });
    }
}

// Builds the store's boat tab from the same table that registers the templates, so each product
// refers to a template that RegisterGameTemplates knows.
Platform::TemplateCore::StoreTabData BoatsTab() {
    Platform::TemplateCore::StoreTabData tab;
    tab.tab = Platform::TemplateCore::StoreTab::Boats;
    const std::map<std::string, int> prices = StorePrices::Boats();
    int id = 0;
    for (const BoatSkin& skin : BOAT_SKINS) {
        const auto priced = prices.find(skin.name);
        // A price found under the skin's name wins over the built-in one, even if it is 0; names
        // in the price map that match no skin are ignored. Without an entry Coral costs 14.
        const int price = priced != prices.end() ? priced->second : skin.price;
        // The last value follows the final price, not the table: Classic at 0 gives true and Coral
        // at 14 false, but a price entry of 0 for Coral would make it true as well.
        tab.products.push_back({id, skin.title, skin.name, price, price == 0});
        ++id;
    }
    return tab;
}

}  // namespace App
