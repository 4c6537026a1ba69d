// The devserver's connection workers. The HTTP library hands each connection to one worker for
// its whole life, and an idle kept-alive connection holds its worker until the keep-alive time
// runs out, so a fixed pool stalls behind idle or slow clients (64 idle sockets held every
// request up for 5 s). This pool keeps `warm` workers and starts another whenever a
// connection arrives and none is free, up to `max` (beyond that, connections wait their turn);
// a worker beyond the warm ones ends after IDLE_SECONDS without work.
#pragma once

#include <httplib.h>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

namespace Devserver {

class ConnectionPool final : public httplib::TaskQueue {
public:
    static constexpr double IDLE_SECONDS = 10.0;  // an extra worker's idle time before it ends

    ConnectionPool(std::size_t warm, std::size_t max);
    ~ConnectionPool() override;
    ConnectionPool(const ConnectionPool&) = delete;
    ConnectionPool& operator=(const ConnectionPool&) = delete;

    void enqueue(std::function<void()> job) override;
    // Lets the queued connections finish, then waits for every worker to end.
    void shutdown() override;

    std::size_t Workers() const;

private:
    void Work();

    const std::size_t warm_;
    const std::size_t max_;
    mutable std::mutex mutex_;
    std::condition_variable work_;
    std::condition_variable ended_;
    std::deque<std::function<void()>> jobs_;
    std::size_t workers_ = 0;
    std::size_t idle_ = 0;
    bool stopping_ = false;
};

}  // namespace Devserver
