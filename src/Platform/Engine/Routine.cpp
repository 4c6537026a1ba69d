/*
 * Runs started coroutines as tasks, each a stack of frames in which an awaited Routine sits above
 * the one awaiting it. Start runs a routine to its first wait; the awaiter stores a RoutineWake in
 * the running task, and Step compares it with the clock from SetClock and resumes what is due. The
 * thread-local g_current tells awaiters which task Resume is running. Finished frames are freed
 * once resume() returns, and finished tasks are erased by Compact when no Step is looping.
 */
#include <algorithm>
#include <exception>
#include <string>

#include "Platform/Engine/Log.h"
#include "Platform/Engine/RoutineScheduler.h"

namespace Platform::Engine {

struct RoutineScheduler::Task {
    std::vector<std::coroutine_handle<>> stack;  // innermost routine last
    std::vector<std::coroutine_handle<>> finished;
    RoutineWake wake;
    std::shared_ptr<ObjectControl> owner;
    std::shared_ptr<RoutineState> state = std::make_shared<RoutineState>();
    RoutineScheduler* scheduler = nullptr;
    // True while a frame of this task is on the call stack. Destroy then only sets stopRequested,
    // because destroying a coroutine that is not suspended is undefined behaviour.
    bool executing = false;
    bool stopRequested = false;
    bool done = false;
};

namespace {
thread_local RoutineScheduler::Task* g_current = nullptr;
}

struct RoutineSchedulerAccess {
    static double Scaled(RoutineScheduler& s) { return s.scaledNow_; }
    static double Unscaled(RoutineScheduler& s) { return s.unscaledNow_; }
    static long long Frame(RoutineScheduler& s) { return s.frame_; }
};

// --- Routine --------------------------------------------------------------------------------

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        if (handle_) handle_.destroy();
        handle_ = o.handle_;
        o.handle_ = nullptr;
    }
    return *this;
}

Routine::~Routine() {
    if (handle_) handle_.destroy();
}

// The exception ends only the routine that threw. It still reaches its final suspend point, so a
// routine awaiting it carries on as if it had returned normally.
void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Error(std::string("Routine stopped by an error: ") + e.what());
    } catch (...) {
        Log::Error("Routine stopped by an unknown error");
    }
}

// Pops the finished frame and transfers control straight to the routine that awaited it, with no
// pass through Step. When the stack is empty the task is done, and the no-op coroutine returns
// control to Resume.
std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
    RoutineScheduler::Task* task = g_current;
    if (!task) return std::noop_coroutine();
    if (!task->stack.empty() && task->stack.back() == h) task->stack.pop_back();
    // The finished frame is destroyed by the scheduler once control is back there.
    task->finished.push_back(h);
    if (!task->stack.empty()) return task->stack.back();
    task->done = true;
    return std::noop_coroutine();
}

// Takes the child frame out of the Routine, so from here the task's stack owns it and the
// temporary's destructor does nothing. The parent argument is not needed: its frame already lies
// just below the child on the stack.
std::coroutine_handle<> Routine::await_suspend(std::coroutine_handle<>) {
    auto child = Release();
    if (!g_current) {
        // Awaited outside the scheduler: nothing can drive it, so it is dropped.
        Log::Error("A routine was awaited outside of a started routine");
        child.destroy();
        return std::noop_coroutine();
    }
    g_current->stack.push_back(child);
    return child;
}

// --- Awaiters -------------------------------------------------------------------------------

void RoutineAwaiters::Suspend(RoutineWake wake) {
    if (g_current) g_current->wake = std::move(wake);
}

void Wait::await_suspend(std::coroutine_handle<>) const {
    if (!g_current) return;
    auto& s = *g_current->scheduler;
    RoutineWake w;
    w.kind = RoutineWake::Kind::ScaledSeconds;
    // Wait{0.5f} at scaled time 10.0 in frame 100 gives at = 10.5 and frame = 100, so it resumes
    // in frame 101 or later, once the clock reaches 10.5. Wait{0} still waits for frame 101.
    w.at = RoutineSchedulerAccess::Scaled(s) + static_cast<double>(seconds);
    w.frame = RoutineSchedulerAccess::Frame(s);
    RoutineAwaiters::Suspend(std::move(w));
}

void WaitRealtime::await_suspend(std::coroutine_handle<>) const {
    if (!g_current) return;
    auto& s = *g_current->scheduler;
    RoutineWake w;
    w.kind = RoutineWake::Kind::UnscaledSeconds;
    w.at = RoutineSchedulerAccess::Unscaled(s) + static_cast<double>(seconds);
    w.frame = RoutineSchedulerAccess::Frame(s);
    RoutineAwaiters::Suspend(std::move(w));
}

void NextFrame::await_suspend(std::coroutine_handle<>) const {
    if (!g_current) return;
    RoutineWake w;
    w.kind = RoutineWake::Kind::NextFrame;
    w.frame = RoutineSchedulerAccess::Frame(*g_current->scheduler);
    RoutineAwaiters::Suspend(std::move(w));
}

void EndOfFrame::await_suspend(std::coroutine_handle<>) const {
    if (!g_current) return;
    RoutineWake w;
    w.kind = RoutineWake::Kind::EndOfFrame;
    w.frame = RoutineSchedulerAccess::Frame(*g_current->scheduler);
    RoutineAwaiters::Suspend(std::move(w));
}

void WaitUntil::await_suspend(std::coroutine_handle<>) const {
    if (!g_current) return;
    RoutineWake w;
    w.kind = RoutineWake::Kind::Until;
    w.until = condition;
    w.frame = RoutineSchedulerAccess::Frame(*g_current->scheduler);
    RoutineAwaiters::Suspend(std::move(w));
}

// --- Scheduler ------------------------------------------------------------------------------

RoutineScheduler::RoutineScheduler() = default;

RoutineScheduler::~RoutineScheduler() { StopAll(); }

RoutineHandle RoutineScheduler::Start(Routine routine, std::shared_ptr<ObjectControl> owner) {
    auto h = routine.Release();
    auto task = std::make_unique<Task>();
    task->scheduler = this;
    task->owner = std::move(owner);
    // The handle shares the state, not the task, so it can still be read after the task is erased.
    RoutineHandle handle(task->state);
    if (!h) {
        task->state->running = false;
        return handle;
    }
    task->stack.push_back(h);
    // Refers to the heap object, not the vector slot, so it stays valid if the routine starts
    // others and tasks_ reallocates.
    Task& ref = *task;
    tasks_.push_back(std::move(task));
    Resume(ref);
    return handle;
}

void RoutineScheduler::Resume(Task& task) {
    // Resumes nest when a running routine starts another one. Restoring the previous task lets the
    // outer routine's next wait be recorded on its own task.
    Task* previous = g_current;
    g_current = &task;
    task.executing = true;
    // Cleared before running, so an old wait cannot linger. If the routine suspends without
    // recording a new one, Kind::Now makes it due at the next Step(false).
    task.wake = RoutineWake{};
    task.stack.back().resume();
    task.executing = false;
    g_current = previous;
    for (auto f : task.finished) f.destroy();
    task.finished.clear();
    // Carries out a stop that the routine requested on itself while running, now that its frames
    // are suspended.
    if (task.done || task.stopRequested) Destroy(task);
}

void RoutineScheduler::Destroy(Task& task) {
    if (task.executing) {
        task.stopRequested = true;
        return;
    }
    // Innermost frame first, so a child's locals are destroyed while the parent's locals they may
    // refer to still exist.
    while (!task.stack.empty()) {
        task.stack.back().destroy();
        task.stack.pop_back();
    }
    for (auto f : task.finished) f.destroy();
    task.finished.clear();
    task.done = true;
    task.state->running = false;
}

void RoutineScheduler::Stop(const RoutineHandle& handle) {
    if (!handle.IsRunning()) return;
    for (auto& t : tasks_) {
        if (t->state == handle.State()) {
            Destroy(*t);
            break;
        }
    }
    Compact();
}

void RoutineScheduler::StopOwnedBy(const ObjectControl* owner) {
    if (!owner) return;
    for (auto& t : tasks_) {
        if (!t->done && t->owner.get() == owner) Destroy(*t);
    }
    Compact();
}

void RoutineScheduler::StopAll() {
    for (auto& t : tasks_) {
        t->executing = false;  // at shutdown nothing is mid-resume
        Destroy(*t);
    }
    tasks_.clear();
}

void RoutineScheduler::SetClock(double scaledSeconds, double unscaledSeconds, long long frame) {
    scaledNow_ = scaledSeconds;
    unscaledNow_ = unscaledSeconds;
    frame_ = frame;
}

void RoutineScheduler::Step(bool endOfFrame) {
    ++stepping_;
    // Tasks started during this pass are appended beyond count. They have already run to their
    // first wait and are first examined in the next pass.
    const std::size_t count = tasks_.size();
    for (std::size_t i = 0; i < count && i < tasks_.size(); ++i) {
        Task& t = *tasks_[i];
        if (t.done || t.executing) continue;
        // Checked before the wait, so a routine whose owner is gone is not resumed even when its
        // time has come.
        if (t.owner && !t.owner->alive) {
            Destroy(t);
            continue;
        }
        const RoutineWake& w = t.wake;
        bool ready = false;
        using K = RoutineWake::Kind;
        if (endOfFrame) {
            ready = w.kind == K::EndOfFrame;
        } else {
            switch (w.kind) {
                case K::Now: ready = true; break;
                case K::ScaledSeconds: ready = frame_ > w.frame && scaledNow_ >= w.at; break;
                case K::UnscaledSeconds: ready = frame_ > w.frame && unscaledNow_ >= w.at; break;
                case K::NextFrame: ready = frame_ > w.frame; break;
                case K::EndOfFrame: ready = false; break;
                // The frame test comes first, so the condition is not called again in the frame in
                // which the wait began. An empty condition counts as met.
                case K::Until: ready = frame_ > w.frame && (!w.until || w.until()); break;
            }
        }
        if (ready) Resume(t);
    }
    --stepping_;
    Compact();
}

// Erasing shifts the indexes Step is looping over, so it is put off until the outermost Step has
// ended. Tasks still executing are kept because Resume holds a reference to them.
void RoutineScheduler::Compact() {
    if (stepping_ > 0) return;
    std::erase_if(tasks_, [](const std::unique_ptr<Task>& t) { return t->done && !t->executing; });
}

std::size_t RoutineScheduler::AliveCount() const {
    std::size_t n = 0;
    for (const auto& t : tasks_) n += t->done ? 0 : 1;
    return n;
}

}  // namespace Platform::Engine
