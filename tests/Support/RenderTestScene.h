// A small sea for render tests: a real World with the game's top-down camera (9.6 units half
// height over a 540x960 viewport, so 50 pixels per world unit and the origin at the centre)
// and helpers that place objects the way the game's templates do: flat sprites, solid models
// with animators, trails, route lines, particles and interface canvases.
#pragma once

#include <string>
#include <vector>

#include "Platform/Animator/Animator.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Input.h"
#include "Platform/Engine/Transform.h"
#include "Platform/Engine/World.h"
#include "Platform/Render/Camera.h"
#include "Platform/Render/LineRenderer.h"
#include "Platform/Render/MeshRenderer.h"
#include "Platform/Render/ParticleSystem.h"
#include "Platform/Render/SpriteRenderer.h"
#include "Platform/Render/TrailRenderer.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/CanvasGroup.h"
#include "Platform/UI/EventSystem.h"
#include "Platform/UI/GraphicRaycaster.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/RectTransform.h"
#include "Platform/UI/Text.h"

namespace Platform::Render::Testing {

using Engine::Color;
using Engine::GameObject;
using Engine::Vector2;
using Engine::Vector3;

// Used for the canvas viewport, the camera's screen size and ScreenOf alike, so that interface and
// world coordinates agree on one screen.
inline constexpr float kViewportW = 540, kViewportH = 960;
// Tied to the orthographic size set in RenderTestScene: change one and ScreenOf no longer matches
// the picture. Screen y falls as z grows, so the point (2, 3) lands on pixel (370, 330). The 540
// pixels of width show x from -5.4 to 5.4.
inline constexpr float kPixelsPerUnit = 50;  // 960 / (2 x 9.6)

// Where a sea-plane point lands on the 540x960 viewport.
inline Vector2 ScreenOf(float x, float z) { return {kViewportW * 0.5f + x * kPixelsPerUnit, kViewportH * 0.5f - z * kPixelsPerUnit}; }

// Builds a world with a fixed camera, lets a test fill it through the placing helpers, and
// advances it with Frame or Run. The helpers return raw pointers to objects and components created
// in the world, so a test can adjust them further but must not use them after the scene is gone.
class RenderTestScene {
public:
    RenderTestScene() {
        // Input and the canvas viewport are static state shared by all tests in the process, so
        // they are set before anything is created here and put back in the destructor.
        Engine::Input::Reset();
        UI::Canvas::SetViewportSize(kViewportW, kViewportH);
        UI::EventSystem::Install(world);
        GameObject* cam = world.CreateObject("Main Camera");
        cam->SetTag("MainCamera");
        // Looks from 30 units above the sea plane, which is y = 0, where At puts its objects.
        cam->GetTransform().SetPosition({0, 30, 0});
        camera = cam->AddComponent<Camera>();
        // Half the visible height in world units: 2 x 9.6 x 50 pixels is the viewport's 960.
        camera->SetOrthographicSize(9.6f);
        camera->SetScreenSize({kViewportW, kViewportH});
    }
    ~RenderTestScene() {
        Engine::Input::Reset();
        // Returns to the reference size so that a later test does not inherit this scene's
        // viewport.
        UI::Canvas::SetViewportSize(UI::Canvas::REFERENCE_WIDTH, UI::Canvas::REFERENCE_HEIGHT);
    }
    // The camera pointer refers into this scene's own world, so a copied scene would point at the
    // camera of another one.
    RenderTestScene(const RenderTestScene&) = delete;
    RenderTestScene& operator=(const RenderTestScene&) = delete;

    GameObject* At(const std::string& name, float x, float z, GameObject* parent = nullptr) {
        GameObject* go = world.CreateObject(name, parent);
        go->GetTransform().SetPosition({x, 0, z});
        return go;
    }
    // The art name doubles as the object name, as in Flat, so two models with the same art share a
    // name; tell them apart by the returned pointers.
    MeshRenderer* Model(const std::string& art, float x, float z, Vector3 size, Color colour = Color::White()) {
        GameObject* go = At(art, x, z);
        auto* m = go->AddComponent<MeshRenderer>();
        m->art = art;
        m->size = size;
        m->color = colour;
        return m;
    }
    SpriteRenderer* Flat(const std::string& art, float x, float z, Vector2 size, int order = 0, Color colour = Color::White()) {
        GameObject* go = At(art, x, z);
        auto* s = go->AddComponent<SpriteRenderer>();
        s->art = art;
        s->size = size;
        s->sortingOrder = order;
        s->color = colour;
        return s;
    }
    TrailRenderer* Trail(const std::vector<Vector3>& points, const std::string& material = "normal") {
        // The object stands at the last point, the head of the trail. With no points it stands at
        // the origin, because back() must not be called on an empty vector.
        GameObject* go = At("PathTrail", points.empty() ? 0 : points.back().x, points.empty() ? 0 : points.back().z);
        auto* t = go->AddComponent<TrailRenderer>();
        t->art = "Trail";
        t->material = material;
        // Emission is off, as the trail's shape comes from the given points and not from movement.
        t->emitting = false;
        t->SetPositions(points);
        return t;
    }
    LineRenderer* Route(const std::vector<Vector3>& points, bool dashed = true, Color colour = {1, 1, 1, 0.45f}) {
        // Unlike Trail, the object is not moved to any of the points; the line's shape is given by
        // the positions alone.
        GameObject* go = world.CreateObject("Route");
        auto* l = go->AddComponent<LineRenderer>();
        l->art = "ObstacleRoute";
        l->width = 0.12f;
        l->dashed = dashed;
        l->color = colour;
        l->SetPositions(points);
        return l;
    }
    Animator::Animator* Animate(GameObject* go, Animator::AnimatorDefinition def) {
        // The definition is taken by value and moved on, so a caller can keep its own copy and
        // reuse it for several objects.
        return go->AddComponent<Animator::Animator>(std::move(def));
    }

    // A screen canvas with an element of `size` reference pixels at `position` from the centre.
    GameObject* Canvas(const std::string& name, int order = 0) {
        GameObject* go = world.CreateObject(name);
        go->AddComponent<UI::RectTransform>();
        go->AddComponent<UI::Canvas>()->sortingOrder = order;
        // The raycaster goes with each canvas for the pointer routing that the constructor
        // installed through EventSystem.
        go->AddComponent<UI::GraphicRaycaster>();
        return go;
    }
    UI::Image* Picture(const std::string& name, GameObject* parent, const std::string& sprite, Vector2 size, Vector2 position,
                       Color colour = Color::White()) {
        GameObject* go = world.CreateObject(name, parent);
        auto* rt = go->AddComponent<UI::RectTransform>();
        // Size and place are set on the RectTransform; the image itself carries just the sprite
        // and its colour.
        rt->sizeDelta = size;
        rt->anchoredPosition = position;
        auto* image = go->AddComponent<UI::Image>();
        image->sprite = sprite;
        image->color = colour;
        return image;
    }
    UI::Text* Label(const std::string& name, GameObject* parent, const std::string& text, float fontSize, Vector2 size,
                    Vector2 position, Color colour = Color::White()) {
        GameObject* go = world.CreateObject(name, parent);
        auto* rt = go->AddComponent<UI::RectTransform>();
        rt->sizeDelta = size;
        rt->anchoredPosition = position;
        auto* t = go->AddComponent<UI::Text>();
        t->text = text;
        t->fontSize = fontSize;
        t->color = colour;
        t->bold = true;
        // Text is centred in its box, so a longer or shorter string still sits around the same
        // position.
        t->alignment = UI::TextAnchor::MiddleCenter;
        return t;
    }

    void Frame(float dt = 1.0f / 60.0f) {
        // Input must begin its frame before the world runs, the same order as PagesWorld::Step.
        Engine::Input::BeginFrame();
        world.Frame(dt);
    }
    void Run(float seconds) {
        // Steps until the time is reached, so a part of a frame counts as a whole one: 0.04
        // seconds run 3 frames, or 0.05 seconds. Zero or negative time runs none.
        for (float t = 0; t < seconds; t += 1.0f / 60.0f) Frame();
    }

    Engine::World world;
    // Set in the constructor and not owned: the component belongs to the camera object in the
    // world above.
    Camera* camera = nullptr;
};

}  // namespace Platform::Render::Testing
