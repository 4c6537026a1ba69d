/*
 * Maps between viewport pixels and the world's x-z plane for a camera that looks straight down.
 * ScreenToPlane does the conversion that both the ray and the world point build on, and
 * WorldToScreenPoint is its inverse. All of them divide by the view or screen size, so the setters
 * refuse values that are not finite and positive and keep the previous ones.
 */
#include "Platform/Render/Camera.h"

#include <cmath>
#include <string>

#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Log.h"
#include "Platform/Engine/Transform.h"
#include "Platform/Engine/World.h"

namespace Platform::Render {

using Engine::Vector2;
using Engine::Vector3;

namespace {
bool Positive(float v) { return std::isfinite(v) && v > 0.0f; }
}  // namespace

Camera* Camera::Main() {
    Engine::World* world = Engine::World::CurrentOrNull();
    if (!world) return nullptr;
    Camera* first = nullptr;
    // A tagged camera ends the search at once; otherwise the first enabled one found is the
    // fallback.
    for (Camera* camera : world->FindObjectsOfType<Camera>()) {
        if (!camera->Enabled()) continue;
        if (camera->gameObject().CompareTag("MainCamera")) return camera;
        if (!first) first = camera;
    }
    return first;
}

void Camera::SetOrthographicSize(float worldUnits) {
    if (!Positive(worldUnits)) {
        Engine::Log::Warning("Camera: orthographic size must be above 0 (got " + std::to_string(worldUnits) +
                             "); it stays " + std::to_string(orthographicSize_));
        return;
    }
    orthographicSize_ = worldUnits;
}

void Camera::SetScreenSize(Vector2 pixels) {
    if (!Positive(pixels.x) || !Positive(pixels.y)) {
        Engine::Log::Warning("Camera: screen size must be above 0x0 (got " + std::to_string(pixels.x) + "x" +
                             std::to_string(pixels.y) + "); it stays " + std::to_string(screenSize_.x) + "x" +
                             std::to_string(screenSize_.y));
        return;
    }
    screenSize_ = pixels;
}

// The returned y is world z. With size 5, a 540x960 screen and the camera at x = z = 0, halfWidth
// is 5 * 0.5625 = 2.8125, so the top-right pixel corner (540, 0) gives (2.8125, 5). Screen y grows
// downwards, hence the flipped sign in the second term.
Vector2 Camera::ScreenToPlane(Vector2 screenPixels) const {
    const Vector3 eye = transform().Position();
    const float halfHeight = orthographicSize_;
    const float halfWidth = orthographicSize_ * Aspect();
    return {eye.x + (screenPixels.x / screenSize_.x * 2.0f - 1.0f) * halfWidth,
            eye.z + (1.0f - screenPixels.y / screenSize_.y * 2.0f) * halfHeight};
}

Physics::Ray Camera::ScreenPointToRay(Vector2 screenPixels) const {
    const Vector2 p = ScreenToPlane(screenPixels);
    // A camera at height 10 with a near plane of 0.3 starts the ray at 9.7.
    const float y = transform().Position().y - nearClipPlane_;
    return Physics::Ray({p.x, y, p.y}, {0.0f, -1.0f, 0.0f});
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    const Vector3 eye = transform().Position();
    const float halfHeight = orthographicSize_;
    const float halfWidth = orthographicSize_ * Aspect();
    // Nothing is clamped: a point outside the view gives pixels outside the viewport, and one
    // above the camera gives a negative depth.
    const float u = ((world.x - eye.x) / halfWidth + 1.0f) * 0.5f;   // 0 at the left edge
    const float v = (1.0f - (world.z - eye.z) / halfHeight) * 0.5f;  // 0 at the top edge
    return {u * screenSize_.x, v * screenSize_.y, eye.y - world.y};
}

Vector3 Camera::ScreenToWorldPoint(Vector2 screenPixels, float planeY) const {
    const Vector2 p = ScreenToPlane(screenPixels);
    // The view is orthographic, so the plane's height does not shift x or z.
    return {p.x, planeY, p.y};
}

}  // namespace Platform::Render
