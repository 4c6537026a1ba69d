#include "Platform/Render/TrailRenderer.h"

#include "Platform/Engine/Time.h"
#include "Platform/Engine/Transform.h"

namespace Platform::Render {

using Engine::Vector3;

void TrailRenderer::SetPositions(const std::vector<Vector3>& points) {
    points_ = points;
    birth_.assign(points_.size(), Engine::Time::TimeSeconds());
    hasLast_ = !points_.empty();
    if (hasLast_) lastRecorded_ = points_.back();
}

void TrailRenderer::AddPosition(Vector3 p) {
    points_.push_back(p);
    birth_.push_back(Engine::Time::TimeSeconds());
    lastRecorded_ = p;
    hasLast_ = true;
}

void TrailRenderer::AddPositions(const std::vector<Vector3>& points) {
    for (const Vector3& p : points) AddPosition(p);
}

void TrailRenderer::Clear() {
    points_.clear();
    birth_.clear();
    // The object's current place becomes the reference: a cleared trail starts recording
    // once the object moves away from where it is now.
    lastRecorded_ = transform().Position();
    hasLast_ = true;
}

void TrailRenderer::OnEnable() {
    lastRecorded_ = transform().Position();
    hasLast_ = true;
}

void TrailRenderer::LateUpdate() {
    const double now = Engine::Time::TimeSeconds();
    // Points older than the lifetime fade out from the start of the ribbon.
    std::size_t expired = 0;
    while (expired < birth_.size() && now - birth_[expired] > time) ++expired;
    if (expired > 0) {
        points_.erase(points_.begin(), points_.begin() + static_cast<std::ptrdiff_t>(expired));
        birth_.erase(birth_.begin(), birth_.begin() + static_cast<std::ptrdiff_t>(expired));
    }
    if (!emitting) return;
    const Vector3 p = transform().Position();
    if (!hasLast_ || Vector3::SqrDistance(p, lastRecorded_) >= minVertexDistance * minVertexDistance) {
        if (hasLast_ && points_.empty()) {
            // The first movement records where the object came from as well.
            points_.push_back(lastRecorded_);
            birth_.push_back(now);
        }
        AddPosition(p);
    }
}

}  // namespace Platform::Render
