// The game camera: orthographic, straight down over the sea. It looks along world -y with
// screen-up = world +z and screen-right = world +x, whatever its transform's rotation; only its
// position counts. Screen points are pixels of the game's viewport with the origin at the
// TOP-LEFT, growing right and down. Letterboxing stays outside: the app passes the size of the
// viewport the game is drawn into.
#pragma once

#include <string>

#include "Platform/Engine/Component.h"
#include "Platform/Engine/Math.h"
#include "Platform/Physics/Ray.h"

namespace Platform::Render {

class Camera final : public Engine::Component {
public:
    // The active, enabled camera tagged "MainCamera" of the current world, else the first active
    // camera, else null.
    static Camera* Main();

    // Half the visible height, in world units (so the view spans 2 x size along z).
    float OrthographicSize() const { return orthographicSize_; }
    void SetOrthographicSize(float worldUnits);
    // Viewport size in pixels.
    Engine::Vector2 ScreenSize() const { return screenSize_; }
    void SetScreenSize(Engine::Vector2 pixels);
    // Width over height of the viewport.
    float Aspect() const { return screenSize_.x / screenSize_.y; }
    // Pixels per world unit on screen.
    float PixelsPerUnit() const { return screenSize_.y / (2.0f * orthographicSize_); }
    // Distance below the camera where rays start, in world units.
    float NearClipPlane() const { return nearClipPlane_; }
    void SetNearClipPlane(float worldUnits) { nearClipPlane_ = worldUnits; }

    // What the sea is cleared to before drawing.
    Engine::Color backgroundColor{0.13f, 0.55f, 0.78f, 1.0f};

    // A ray straight down through the screen point, starting on the near plane.
    Physics::Ray ScreenPointToRay(Engine::Vector2 screenPixels) const;
    // Screen pixels (x, y from the top-left) and, in z, the depth below the camera in world units.
    Engine::Vector3 WorldToScreenPoint(Engine::Vector3 world) const;
    // The world point under the screen point on the horizontal plane at height `planeY`.
    Engine::Vector3 ScreenToWorldPoint(Engine::Vector2 screenPixels, float planeY = 0.0f) const;

    std::string TypeName() const override { return "Platform::Render::Camera"; }

private:
    // World (x, z) of a screen point.
    Engine::Vector2 ScreenToPlane(Engine::Vector2 screenPixels) const;

    float orthographicSize_ = 5.0f;
    Engine::Vector2 screenSize_{540.0f, 960.0f};
    float nearClipPlane_ = 0.3f;
};

}  // namespace Platform::Render
