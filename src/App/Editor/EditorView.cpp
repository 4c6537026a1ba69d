// The view of the sea: the grid the items snap to, zoom about the pointer and pan, kept so that
// the player's frame is always within reach, with a word when no item is in view.
#include <algorithm>
#include <cmath>

#include "App/Editor/EditorScene.h"
#include "App/Editor/EditorSceneParts.h"
#include "Platform/Engine/Transform.h"
#include "Platform/Render/Camera.h"
#include "Platform/Render/LineRenderer.h"

namespace App::Editor {

using namespace Parts;
using Platform::Engine::Vector2;

void EditorScene::ToggleGrid() {
    gridOn_ = !gridOn_;
    RefreshGrid();
    SetStatus(gridOn_ ? "Grid on: items snap to " + Fixed(gridStep_, 2) + " units (Shift-G changes the step)."
                      : "Grid off: items move freely, kept to 0.01 units.");
    RefreshPanels();
}

void EditorScene::ToggleGridStep() {
    gridStep_ = gridStep_ == GRID_COARSE ? GRID_FINE : GRID_COARSE;
    gridOn_ = true;
    RefreshGrid();
    SetStatus("Grid on: items snap to " + Fixed(gridStep_, 2) + " units.");
    RefreshPanels();
}

void EditorScene::RefreshGrid() {
    if (!gridLines_) return;
    gridLines_->gameObject().SetActive(gridOn_);
    if (!gridOn_) return;
    // One polyline that walks the columns up and down, then the rows left and right.
    const float step = gridStep_ == GRID_FINE ? GRID_FINE * 2.0f : 1.0f;  // a line every 2 or 4 snaps keeps it readable
    const float xs = std::floor(SEA_LIMIT_X / step) * step, zs = std::floor(SEA_LIMIT_Z / step) * step;
    std::vector<Vector3> points;
    bool up = true;
    const int columns = static_cast<int>(std::lround(2.0f * xs / step));
    for (int column = 0; column <= columns; ++column, up = !up) {
        const float x = -xs + static_cast<float>(column) * step;
        points.push_back({x, 0.0f, up ? -zs : zs});
        points.push_back({x, 0.0f, up ? zs : -zs});
    }
    // The rows start from the corner where the columns ended, so no line crosses the sea.
    const Vector3 corner = points.back();
    const float dz = corner.z > 0.0f ? -step : step;
    bool outward = corner.x > 0.0f;
    for (int row = 0; row <= static_cast<int>(std::lround(2.0f * zs / step)); ++row, outward = !outward) {
        const float z = corner.z + dz * static_cast<float>(row);
        points.push_back({outward ? xs : -xs, 0.0f, z});
        points.push_back({outward ? -xs : xs, 0.0f, z});
    }
    gridLines_->SetPositions(points);
}

void EditorScene::ApplyView() {
    camera_->SetOrthographicSize(VIEW_HALF_HEIGHT / zoom_);
    // The player's frame is never panned wholly out of view.
    const Vector2 size = camera_->ScreenSize();
    const float halfHeight = VIEW_HALF_HEIGHT / zoom_;
    const float halfWidth = halfHeight * (size.y > 0.0f ? size.x / size.y : 0.5625f);
    const float limitX = GAME_HALF_WIDTH + halfWidth - 1.0f, limitZ = GAME_HALF_HEIGHT + halfHeight - 1.0f;
    viewCentre_ = {std::clamp(viewCentre_.x, -limitX, limitX), std::clamp(viewCentre_.y, -limitZ, limitZ)};
    camera_->transform().SetPosition({viewCentre_.x, 30.0f, viewCentre_.y});
}

void EditorScene::Zoom(float steps, Vector2 screenAt) {
    const Vector3 before = WorldOf(screenAt);
    const float wanted = zoom_ * std::pow(1.2f, steps);
    const float clamped = std::clamp(wanted, MIN_ZOOM, MAX_ZOOM);
    if (std::fabs(clamped - zoom_) < 1e-4f) {
        return SetStatus(wanted > zoom_ ? "Zoomed in as far as the editor goes (" + Percent(MAX_ZOOM) + "). Home shows the whole sea."
                                        : "Zoomed out as far as the editor goes (" + Percent(MIN_ZOOM) + ").");
    }
    zoom_ = clamped;
    ApplyView();
    const Vector3 after = WorldOf(screenAt);
    viewCentre_ = viewCentre_ + Vector2{before.x - after.x, before.z - after.z};
    ApplyView();
    SetStatus("Zoom " + Percent(zoom_) + ". Wheel zooms, middle-drag pans, Home shows the whole sea.");
    CheckSomethingInView();
    RefreshPanels();
}

void EditorScene::PanBy(Vector2 screenDelta) {
    const Vector3 a = WorldOf({0.0f, 0.0f}), b = WorldOf(screenDelta);
    viewCentre_ = viewCentre_ - Vector2{b.x - a.x, b.z - a.z};
    ApplyView();
    CheckSomethingInView();
}

void EditorScene::ResetView() {
    zoom_ = 1.0f;
    viewCentre_ = {0.0f, VIEW_CENTRE_Z};
    ApplyView();
    SetStatus("The whole sea is in view.");
    RefreshPanels();
}

void EditorScene::CheckSomethingInView() {
    const Vector2 size = camera_->ScreenSize();
    // The editing area between the panels.
    const Vector3 low = WorldOf({0.0f, size.y * BOTTOM_SHARE}), high = WorldOf({size.x, size.y * (1.0f - TOP_SHARE)});
    for (auto* t : sceneRoot_->GetTransform().Children()) {
        const Vector3 p = t->Position();
        if (t->gameObject().IsAlive() && p.x >= std::min(low.x, high.x) && p.x <= std::max(low.x, high.x) &&
            p.z >= std::min(low.z, high.z) && p.z <= std::max(low.z, high.z)) {
            return;
        }
    }
    SetStatus("No item of this level is in view at zoom " + Percent(zoom_) + ": Home shows the whole sea.");
}

}  // namespace App::Editor
