// Rebuilds layouts now instead of at the groups' next LateUpdate. Two passes over the subtree:
// sizes bottom-up (content size fitters, from their children's final sizes), then positions
// top-down (each group places its children inside its final rect).
#pragma once

namespace Platform::Engine {
class GameObject;
class World;
}  // namespace Platform::Engine

namespace Platform::UI {

class RectTransform;

class LayoutRebuilder {
public:
    static void ForceRebuildLayoutImmediate(RectTransform& rect);
    // Every active root canvas of the world.
    static void RebuildAll(Engine::World& world);

private:
    static void FitSizes(Engine::GameObject& go);
    static void Arrange(Engine::GameObject& go);
};

}  // namespace Platform::UI
