// A small headless scene for physics tests: a world with its physics, helpers that build
// objects with colliders and bodies, and a probe that records the trigger events an object gets.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Platform/Engine/Component.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Math.h"
#include "Platform/Engine/Transform.h"
#include "Platform/Engine/World.h"
#include "Platform/Physics/BoxCollider.h"
#include "Platform/Physics/Collider.h"
#include "Platform/Physics/PhysicsWorld.h"
#include "Platform/Physics/Rigidbody.h"
#include "Platform/Physics/SphereCollider.h"

namespace Platform::Physics::Testing {

using Engine::GameObject;
using Engine::Quaternion;
using Engine::Vector3;

struct TriggerEvent {
    std::string receiver;  // object that got the call
    bool enter = true;
    std::string otherName;
    std::string otherTag;
    int otherLayer = 0;
};

// Records every trigger call into a shared list; optional reactions run after recording.
class TriggerProbe final : public Engine::Component {
public:
    std::vector<TriggerEvent>* events = nullptr;
    std::function<void(Collider&)> onEnter;

    void OnTriggerEnter(Collider& other) override {
        Record(true, other);
        if (onEnter) onEnter(other);
    }
    void OnTriggerExit(Collider& other) override { Record(false, other); }

private:
    void Record(bool enter, Collider& other) {
        if (events) events->push_back({gameObject().Name(), enter, other.gameObject().Name(), other.Tag(), other.Layer()});
    }
};

class PhysicsScene : public ::testing::Test {
protected:
    GameObject* Make(const std::string& name, const std::string& tag, Vector3 position, GameObject* parent = nullptr) {
        GameObject* go = parent ? GameObject::Create(name, parent) : GameObject::Create(name);
        go->SetTag(tag);
        if (parent)
            go->GetTransform().SetLocalPosition(position);
        else
            go->GetTransform().SetPosition(position);
        return go;
    }
    static SphereCollider* Sphere(GameObject* go, float radius, bool trigger) {
        auto* c = go->AddComponent<SphereCollider>();
        c->SetRadius(radius);
        c->SetIsTrigger(trigger);
        return c;
    }
    static BoxCollider* Box(GameObject* go, Vector3 size, bool trigger) {
        auto* c = go->AddComponent<BoxCollider>();
        c->SetSize(size);
        c->SetIsTrigger(trigger);
        return c;
    }
    static Rigidbody* Body(GameObject* go, bool kinematic) {
        auto* rb = go->AddComponent<Rigidbody>();
        rb->SetIsKinematic(kinematic);
        return rb;
    }
    TriggerProbe* Probe(GameObject* go) {
        auto* p = go->AddComponent<TriggerProbe>();
        p->events = &events;
        return p;
    }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) world.Frame(0.02f);
    }
    int Count(const std::string& receiver, bool enter, const std::string& otherName = "") const {
        int n = 0;
        for (const TriggerEvent& e : events) {
            if (e.receiver == receiver && e.enter == enter && (otherName.empty() || e.otherName == otherName)) ++n;
        }
        return n;
    }

    Engine::World world;
    PhysicsWorld physics{world};  // declared after the world: destroyed before it
    std::vector<TriggerEvent> events;
};

}  // namespace Platform::Physics::Testing
