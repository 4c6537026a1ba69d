// What callers keep of a tween: a slot and a generation in its manager. It stays safe to use
// after the tween completed, was killed, its slot was reused or the manager is gone: it then
// reads as inactive and every operation on it does nothing. A default handle is "none".
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "Platform/TemplateCore/Ease.h"
#include "Platform/TemplateCore/TweenCurve.h"

namespace Platform::Engine {
class Object;
}

namespace Platform::TemplateCore {

class TweenCase;
struct TweenSlotTable;

class TweenHandle {
public:
    TweenHandle() = default;

    // True from creation until the tween completes or is killed.
    bool IsActive() const;
    // Stops the tween without its completion callback; harmless when it is not active.
    void Kill() const;

    // Configuration; each returns the handle so calls chain. Ignored on an inactive tween.
    TweenHandle SetEasing(Ease::Type type) const;
    TweenHandle SetCurveEasing(TweenCurve curve) const;
    // Before the tween's first step only.
    TweenHandle SetDelay(float seconds) const;
    TweenHandle SetUnscaledTime(bool unscaled = true) const;
    TweenHandle OnComplete(std::function<void()> callback) const;
    TweenHandle SetOwnerAlive(std::function<bool()> isAlive) const;
    // The tween dies quietly once `owner` (an engine object or component) is destroyed.
    TweenHandle SetOwner(const Engine::Object& owner) const;

    // The running tween, or null when it is not active. Do not keep the pointer.
    TweenCase* Get() const;

    // Same tween (both none, or the same slot and generation of the same manager).
    bool operator==(const TweenHandle& other) const;

private:
    friend class TweenManager;
    TweenHandle(std::weak_ptr<TweenSlotTable> table, std::uint32_t slot, std::uint32_t generation)
        : table_(std::move(table)), slot_(slot), generation_(generation) {}

    std::weak_ptr<TweenSlotTable> table_;
    std::uint32_t slot_ = 0;
    std::uint32_t generation_ = 0;
};

}  // namespace Platform::TemplateCore
