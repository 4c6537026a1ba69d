/*
 * Owns the tweens in a shared slot table and steps them by index. Add places a tween in a free or
 * new slot and lists it as running, or as pending while an update is under way. Update walks the
 * running list, and a tween that ends is only marked there; Compact then frees its slot, admits
 * the pending ones and destroys the dead. That split keeps the running list unchanged while
 * callbacks run.
 */
#include "Platform/TemplateCore/TweenManager.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

#include "Platform/Engine/Log.h"
#include "Platform/Engine/World.h"
#include "Platform/TemplateCore/TweenCase.h"

namespace Platform::TemplateCore {

namespace {

std::vector<TweenManager*>& Managers() {
    static std::vector<TweenManager*> managers;
    return managers;
}

// NaN, infinite and negative deltas become 0, so one bad frame time cannot move a tween backwards
// or spoil its clock.
double Seconds(float delta) { return std::isfinite(delta) && delta > 0 ? static_cast<double>(delta) : 0.0; }

}  // namespace

// Defined here because destroying the slots needs the complete TweenCase, which the header only
// declares.
TweenSlotTable::~TweenSlotTable() = default;

TweenManager::TweenManager() : table_(std::make_shared<TweenSlotTable>()), registered_(true) {
    Managers().push_back(this);
}

// Left out of Managers(), so the fallback never hides a real manager.
TweenManager::TweenManager(FallbackTag) : table_(std::make_shared<TweenSlotTable>()) {}

TweenManager::~TweenManager() {
    // Off the list before the tweens go, so a captured object whose destructor starts a tween
    // reaches another manager.
    if (registered_) std::erase(Managers(), this);
    // Handles see an expired table from here on; tweens (and what their callbacks captured) go
    // with it.
    auto table = std::move(table_);
}

TweenManager& TweenManager::Fallback() {
    static TweenManager fallback{FallbackTag{}};
    return fallback;
}

TweenManager& TweenManager::Current() {
    auto& managers = Managers();
    return managers.empty() ? Fallback() : *managers.back();
}

TweenHandle TweenManager::Add(std::unique_ptr<TweenCase> tween) {
    if (!tween) {
        Engine::Log::Error("[Tween] An empty tween was not started.");
        return {};
    }
    std::uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(table_->slots.size());
        table_->slots.emplace_back();
    }
    // Taken only after the table may have grown, since growth moves the slots. A reused slot keeps
    // its raised generation, which sets the new handle apart from older ones.
    TweenSlotTable::Slot& slot = table_->slots[index];
    slot.tween = std::move(tween);
    const Engine::World& world = Engine::World::Current();
    slot.startFrame = world.InFrame() ? world.FrameCount() : -1;
    (updating_ ? pending_ : running_).push_back(index);
    return TweenHandle(table_, index, slot.generation);
}

void TweenManager::OnLateTimers(float scaledDt, float unscaledDt) {
    // A tween started in frame 10 carries startFrame 10, is passed over while holdFrame_ is 10 and
    // first steps in frame 11. A direct call to Update leaves holdFrame_ at -1 and holds nothing
    // back.
    holdFrame_ = Engine::World::Current().FrameCount();
    Update(scaledDt, unscaledDt);
    holdFrame_ = -1;
}

void TweenManager::Update(float scaledDeltaSeconds, float unscaledDeltaSeconds) {
    // A nested run would end in Compact and destroy the very tween whose callback is still
    // executing.
    if (updating_) {
        Engine::Log::Warning("[Tween] Update called from inside a tween callback was ignored.");
        return;
    }
    const double scaled = Seconds(scaledDeltaSeconds);
    const double unscaled = Seconds(unscaledDeltaSeconds);

    updating_ = true;
    // Only the tweens running when the step began; starts during the loop go to pending_.
    const std::size_t count = running_.size();
    for (std::size_t i = 0; i < count; ++i) {
        // Looked up afresh: a callback may grow the slot table. The tween itself never moves.
        const TweenSlotTable::Slot& slot = table_->slots[running_[i]];
        TweenCase* tween = slot.tween.get();
        if (!tween || !tween->IsActive()) continue;
        if (holdFrame_ >= 0 && slot.startFrame == holdFrame_) continue;
        try {
            tween->Step(tween->UsesUnscaledTime() ? unscaled : scaled);
        } catch (const std::exception& e) {
            Engine::Log::Error(std::string("[Tween] A tween callback failed and the tween was stopped: ") + e.what());
            tween->Kill();
        } catch (...) {
            Engine::Log::Error("[Tween] A tween callback failed and the tween was stopped.");
            tween->Kill();
        }
    }
    updating_ = false;
    Compact();
}

// During an update this only marks tweens, and the Compact at the end of that update removes them.
// Pending ones are included, so they die without taking a step.
void TweenManager::KillAll() {
    for (std::uint32_t index : running_)
        if (TweenCase* t = table_->slots[index].tween.get()) t->Kill();
    for (std::uint32_t index : pending_)
        if (TweenCase* t = table_->slots[index].tween.get()) t->Kill();
    if (!updating_) Compact();
}

// Tests each tween because dead ones stay listed until the next Compact.
std::size_t TweenManager::ActiveCount() const {
    auto active = [this](std::uint32_t index) {
        const TweenCase* t = table_->slots[index].tween.get();
        return t && t->IsActive();
    };
    return static_cast<std::size_t>(std::count_if(running_.begin(), running_.end(), active) +
                                    std::count_if(pending_.begin(), pending_.end(), active));
}

void TweenManager::Compact() {
    std::vector<std::unique_ptr<TweenCase>> finished;
    // Frees the slot as a side effect when the tween is dead, so it must run exactly once per
    // index; a second call would put the index in free_ twice.
    auto keep = [&](std::uint32_t index) {
        TweenSlotTable::Slot& slot = table_->slots[index];
        if (slot.tween && slot.tween->IsActive()) return true;
        finished.push_back(std::move(slot.tween));
        ++slot.generation;  // stale handles must never reach the slot's next tween
        free_.push_back(index);
        return false;
    };
    // Survivors keep their start order and pending tweens follow: running 0, 1, 2 with 1 finished
    // and 3 pending becomes 0, 2, 3, and slot 1 is free.
    std::erase_if(running_, [&](std::uint32_t index) { return !keep(index); });
    for (std::uint32_t index : pending_)
        if (keep(index)) running_.push_back(index);
    pending_.clear();
    // Destroyed last: what the callbacks captured may itself start or kill tweens.
    finished.clear();
}

}  // namespace Platform::TemplateCore
