// Runs every tween of the game. The world steps it once a frame in its timers phase with the
// frame's scaled and unscaled seconds; each tween takes the clock it asked for.
//
// Safe against changes from inside callbacks: tweens started during Update wait in a queue and
// take their first step in the next Update; killed or finished tweens are only marked and are
// destroyed after the loop, so a callback never runs on freed memory.
//
// A tween started inside a world frame (a press, a trigger, a delayed call) takes its first step
// in the next frame: the seconds of the frame it starts in had passed before it began, so a
// 0.7 s animation started by a press ends 0.7 s after the press, not one frame sooner.
//
// The most recently constructed manager that is still alive is the current one (what the Tween
// facade uses); without any, a built-in manager holds the tweens until someone steps it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "Platform/Engine/WorldSystem.h"
#include "Platform/TemplateCore/TweenHandle.h"

namespace Platform::TemplateCore {

class TweenCase;

// The slots that handles look into; shared so a handle can tell when its manager is gone.
struct TweenSlotTable {
    struct Slot {
        std::unique_ptr<TweenCase> tween;
        std::uint32_t generation = 1;  // bumped whenever the slot is freed
        long long startFrame = -1;     // the world frame the tween was started in, -1 outside one
    };
    std::vector<Slot> slots;
    ~TweenSlotTable();
};

class TweenManager : public Engine::WorldSystem {
public:
    TweenManager();
    ~TweenManager() override;
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    static TweenManager& Current();

    // Takes over `tween`; it takes its first step in the next Update. Null gives a none handle.
    TweenHandle Add(std::unique_ptr<TweenCase> tween);

    // Steps every active tween by the seconds of its clock. Negative or non-finite seconds
    // count as 0. A callback that throws is logged and its tween killed; the others go on.
    void Update(float scaledDeltaSeconds, float unscaledDeltaSeconds);
    // The world's step: tweens started in this same frame wait for the next one.
    void OnLateTimers(float scaledDt, float unscaledDt) override;

    // Kills every tween (scene changes); tweens started after this call live on.
    void KillAll();

    // Tweens that are waiting or running.
    std::size_t ActiveCount() const;
    bool IsUpdating() const { return updating_; }

private:
    struct FallbackTag {};
    explicit TweenManager(FallbackTag);
    static TweenManager& Fallback();

    void Compact();

    std::shared_ptr<TweenSlotTable> table_;
    std::vector<std::uint32_t> running_;  // slot indices in start order
    std::vector<std::uint32_t> pending_;  // started during Update
    std::vector<std::uint32_t> free_;
    bool updating_ = false;
    bool registered_ = false;
    long long holdFrame_ = -1;  // while the world steps: tweens started in this frame are held
};

}  // namespace Platform::TemplateCore
