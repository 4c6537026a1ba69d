/*
 * Turns a slot and generation into a running tween, or into nothing. Every operation goes through
 * Get first, so a stale or default handle falls through to a no-op and a chain of setters still
 * returns a usable handle. Only SetOwner adds logic of its own, by wrapping the owner's control
 * block in a liveness test.
 */
#include "Platform/TemplateCore/TweenHandle.h"

#include "Platform/Engine/Object.h"
#include "Platform/TemplateCore/TweenCase.h"
#include "Platform/TemplateCore/TweenManager.h"

namespace Platform::TemplateCore {

// The generation check catches reuse: a handle made with generation 1 finds 2 once its slot was
// freed, even if a new tween sits there. The IsActive check covers tweens already finished or
// killed but not yet cleared away.
TweenCase* TweenHandle::Get() const {
    const std::shared_ptr<TweenSlotTable> table = table_.lock();
    if (!table || slot_ >= table->slots.size()) return nullptr;
    const TweenSlotTable::Slot& slot = table->slots[slot_];
    if (slot.generation != generation_ || !slot.tween || !slot.tween->IsActive()) return nullptr;
    return slot.tween.get();
}

bool TweenHandle::IsActive() const { return Get() != nullptr; }

void TweenHandle::Kill() const {
    if (TweenCase* t = Get()) t->Kill();
}

TweenHandle TweenHandle::SetEasing(Ease::Type type) const {
    if (TweenCase* t = Get()) t->SetEasing(type);
    return *this;
}

TweenHandle TweenHandle::SetCurveEasing(TweenCurve curve) const {
    if (TweenCase* t = Get()) t->SetCurveEasing(std::move(curve));
    return *this;
}

TweenHandle TweenHandle::SetDelay(float seconds) const {
    if (TweenCase* t = Get()) t->SetDelay(seconds);
    return *this;
}

TweenHandle TweenHandle::SetUnscaledTime(bool unscaled) const {
    if (TweenCase* t = Get()) t->SetUnscaledTime(unscaled);
    return *this;
}

TweenHandle TweenHandle::OnComplete(std::function<void()> callback) const {
    if (TweenCase* t = Get()) t->OnComplete(std::move(callback));
    return *this;
}

TweenHandle TweenHandle::SetOwnerAlive(std::function<bool()> isAlive) const {
    if (TweenCase* t = Get()) t->SetOwnerAlive(std::move(isAlive));
    return *this;
}

TweenHandle TweenHandle::SetOwner(const Engine::Object& owner) const {
    // Held weakly, so a waiting tween does not prolong the control block's life; an expired block
    // counts as a dead owner.
    std::weak_ptr<Engine::ObjectControl> control = owner.Control();
    return SetOwnerAlive([control] {
        const auto c = control.lock();
        return c && c->alive;
    });
}

bool TweenHandle::operator==(const TweenHandle& other) const {
    // Ownership order compares the tables even after they expired.
    const bool sameTable = !table_.owner_before(other.table_) && !other.table_.owner_before(table_);
    return sameTable && slot_ == other.slot_ && generation_ == other.generation_;
}

}  // namespace Platform::TemplateCore
