// Cost of the physics layer on a level-sized scene: one fixed step with the hull sailing through
// coins, swimmers, rocks and script-moved obstacles, and the camera raycasts of one touch frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Transform.h"
#include "Platform/Engine/World.h"
#include "Platform/Physics/BoxCollider.h"
#include "Platform/Physics/Physics.h"
#include "Platform/Physics/PhysicsWorld.h"
#include "Platform/Physics/Rigidbody.h"
#include "Platform/Physics/SphereCollider.h"
#include "Platform/Render/Camera.h"

namespace {

using Platform::Engine::GameObject;
using Platform::Engine::Vector3;
namespace Physics = Platform::Physics;

struct Level {
    // Declared before `physics`, which is built on it: members are destroyed in reverse, so the
    // physics layer goes while its world still exists. Both are ready before the constructor body
    // creates objects.
    std::unique_ptr<Platform::Engine::World> world = std::make_unique<Platform::Engine::World>();
    std::unique_ptr<Physics::PhysicsWorld> physics = std::make_unique<Physics::PhysicsWorld>(*world);
    Physics::Rigidbody* hull = nullptr;
    std::vector<GameObject*> obstacles;
    Platform::Render::Camera* camera = nullptr;
    float t = 0;

    Level(int coins, int obstacleCount) {
        GameObject* cam = GameObject::Create("Main Camera");
        cam->SetTag("MainCamera");
        cam->GetTransform().SetPosition({0, 20, 0});
        camera = cam->AddComponent<Platform::Render::Camera>();
        camera->SetOrthographicSize(9);
        GameObject* sea = GameObject::Create("Sea");
        sea->SetTag("Ground");
        auto* seaBox = sea->AddComponent<Physics::BoxCollider>();
        // Half a unit down with a height of 1 puts the top face at y = 0, the plane on which the
        // hull, coins and obstacles are placed.
        seaBox->SetCenter({0, -0.5f, 0});
        seaBox->SetSize({200, 1, 200});

        GameObject* boat = GameObject::Create("Hull");
        auto* trigger = boat->AddComponent<Physics::SphereCollider>();
        // A trigger reports overlaps without pushing back, so the hull can sail through the coins.
        trigger->SetIsTrigger(true);
        hull = boat->AddComponent<Physics::Rigidbody>();
        for (int i = 0; i < coins; ++i) {
            GameObject* coin = GameObject::Create("Coin");
            // Every third one is a swimmer: 30 make 10 swimmers and 20 coins.
            coin->SetTag(i % 3 == 0 ? "Character" : "Coin");
            // Rows of eight, x from -4 to 3, 1.5 apart in z; `i / 8` is meant as whole division.
            // Number 29 lands at x = 1, z = -1.5.
            coin->GetTransform().SetPosition({static_cast<float>(i % 8) - 4.0f, 0, static_cast<float>(i / 8) * 1.5f - 6.0f});
            coin->AddComponent<Physics::SphereCollider>()->SetRadius(0.3f);
        }
        // Obstacles get no position here; the first Step spreads them out.
        for (int i = 0; i < obstacleCount; ++i) {
            GameObject* obstacle = GameObject::Create("Obstacle");
            obstacle->SetTag("Obstacle");
            obstacle->AddComponent<Physics::BoxCollider>()->SetSize({1.5f, 1, 0.6f});
            obstacles.push_back(obstacle);
        }
    }

    // What the game does in one physics step: the hull chases its route, obstacles sail theirs.
    void Step() {
        // The same 0.02 s is passed to the world's frame below, so the routes and the simulation
        // advance together.
        t += 0.02f;
        hull->MovePosition({4.0f * std::sin(t), 0, 6.0f * std::cos(t * 0.7f)});
        hull->AddForce({0.01f, 0.01f, 0.01f});
        for (std::size_t i = 0; i < obstacles.size(); ++i) {
            // The index shifts both the phase and the circle's centre, so six obstacles circle at
            // radius 3 around z = -3 to 2.
            const float a = t + static_cast<float>(i);
            obstacles[i]->GetTransform().SetPosition({3.0f * std::cos(a), 0, 3.0f * std::sin(a) + static_cast<float>(i) - 3.0f});
        }
        world->Frame(0.02f);
    }
};

void BM_PhysicsStepOfALevel(benchmark::State& state) {
    Level level(static_cast<int>(state.range(0)), 6);
    for (auto _ : state) level.Step();
    // One item is one step, so the items rate reads as steps per second.
    state.SetItemsProcessed(state.iterations());
}
// Four times the coins with the same hull and obstacles shows how the step grows with the number
// of colliders.
BENCHMARK(BM_PhysicsStepOfALevel)->Arg(30)->Arg(120);

void BM_TouchRaycasts(benchmark::State& state) {
    Level level(30, 6);
    // Without this step the obstacles would still lie on top of each other. Nothing moves
    // afterwards, so only the ray changes between iterations.
    level.Step();
    Physics::RaycastHit hit;
    float x = 0;
    for (auto _ : state) {
        // Sweeps across the screen: 7, 14 and so on to 504, then back to 0.
        x = x > 500 ? 0 : x + 7;
        const Physics::Ray ray = level.camera->ScreenPointToRay({x, 480});
        // Start point, boat, then the touch layer: the three casts of a pointer-down frame.
        benchmark::DoNotOptimize(level.physics->Raycast(ray, hit, 1000, 1 << 10));
        // The mask has one bit per layer, so this cast considers layer 9 alone.
        benchmark::DoNotOptimize(level.physics->Raycast(ray, hit, 1000, 1 << 9));
        benchmark::DoNotOptimize(level.physics->Raycast(ray, hit, 1000, Physics::ALL_LAYERS));
    }
}
BENCHMARK(BM_TouchRaycasts);

}  // namespace
