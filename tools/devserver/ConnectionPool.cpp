/*
 * Runs queued jobs on detached threads whose number grows with demand and shrinks when they sit
 * idle. The queue, the counters and the stop flag are shared under one mutex, which Work releases
 * while a job runs. As the threads are detached, shutdown waits for the worker count to reach zero
 * instead of joining them.
 */
#include "devserver/ConnectionPool.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace Devserver {

ConnectionPool::ConnectionPool(std::size_t warm, std::size_t max) : warm_(std::max<std::size_t>(1, warm)), max_(std::max(warm_, max)) {
    std::lock_guard lock(mutex_);
    for (std::size_t i = 0; i < warm_; ++i) {
        // Counted before the thread starts, so shutdown also waits for a worker that has not run
        // yet.
        ++workers_;
        std::thread([this] { Work(); }).detach();
    }
}

ConnectionPool::~ConnectionPool() { shutdown(); }

void ConnectionPool::enqueue(std::function<void()> job) {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
    // A notified worker counts as idle until it wakes, so the queue length is compared: with one
    // idle worker, a second quick job makes 2 > 1 and starts a thread.
    if (jobs_.size() > idle_ && workers_ < max_ && !stopping_) {
        ++workers_;
        std::thread([this] { Work(); }).detach();
    }
    work_.notify_one();
}

void ConnectionPool::shutdown() {
    std::unique_lock lock(mutex_);
    stopping_ = true;
    work_.notify_all();
    ended_.wait(lock, [this] { return workers_ == 0; });
}

std::size_t ConnectionPool::Workers() const {
    std::lock_guard lock(mutex_);
    return workers_;
}

void ConnectionPool::Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        ++idle_;
        // Judged anew in every round, so no thread is permanently a warm or an extra one.
        const bool extra = workers_ > warm_;
        const auto ready = [this] { return !jobs_.empty() || stopping_; };
        bool woken = true;
        if (extra) {
            woken = work_.wait_for(lock, std::chrono::duration<double>(IDLE_SECONDS), ready);
        } else {
            work_.wait(lock, ready);
        }
        --idle_;
        // Stopping does not end a worker while jobs remain, so the queue is drained first.
        if (jobs_.empty() && (stopping_ || !woken)) break;
        std::function<void()> job = std::move(jobs_.front());
        jobs_.pop_front();
        lock.unlock();
        job();
        lock.lock();
    }
    // The last touch of the pool: shutdown may destroy it as soon as the lock is released.
    if (--workers_ == 0) ended_.notify_all();
}

}  // namespace Devserver
