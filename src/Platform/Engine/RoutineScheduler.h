// Runs the timed routines of one world: started routines, their waits, stopping with owners.
#pragma once

#include <memory>
#include <vector>

#include "Platform/Engine/Object.h"
#include "Platform/Engine/Routine.h"

namespace Platform::Engine {

class RoutineScheduler {
public:
    RoutineScheduler();
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    // Runs `routine` at once up to its first wait. `owner` (may be null) stops it when destroyed.
    RoutineHandle Start(Routine routine, std::shared_ptr<ObjectControl> owner);
    void Stop(const RoutineHandle& handle);
    void StopOwnedBy(const ObjectControl* owner);
    void StopAll();

    // The clock that waits are measured against; set by the world before each phase.
    void SetClock(double scaledSeconds, double unscaledSeconds, long long frame);
    // Resumes every routine whose wait is over; `endOfFrame` selects the EndOfFrame waiters.
    void Step(bool endOfFrame);

    std::size_t AliveCount() const;

    struct Task;

private:
    void Resume(Task& task);
    void Destroy(Task& task);
    void Compact();

    std::vector<std::unique_ptr<Task>> tasks_;
    double scaledNow_ = 0, unscaledNow_ = 0;
    long long frame_ = 0;
    int stepping_ = 0;

    friend struct RoutineSchedulerAccess;
};

}  // namespace Platform::Engine
