// Idle and silent clients must not hold the devserver up: each connection gets a worker of its
// own, so a request made behind a thousand idle connections is answered at once.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <thread>

#include "devserver/ConnectionPool.h"
#include "tools/devserver/IdleConnections.h"
#include "Support/TestDevServer.h"

namespace DevserverTest {
namespace {

TEST(DevServerConnectionsTest, ARequestBehindAThousandIdleConnectionsIsAnswered) {
    TestDevServer server;
    IdleConnections idle(server.Server().Port(), 1000);
    ASSERT_EQ(idle.Open(), 1000);
    // Every idle connection has been taken by a worker before the request comes.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    httplib::Client client("127.0.0.1", server.Server().Port());
    client.set_connection_timeout(10, 0);
    client.set_read_timeout(10, 0);  // generous: the figure is in the benchmark
    for (const char* path : {"/remote-config", "/records?limit=1"}) {
        const auto answer = client.Get(path);
        ASSERT_TRUE(answer) << path << ": " << httplib::to_string(answer.error());
        EXPECT_EQ(answer->status, 200) << path;
    }
}

TEST(DevServerConnectionsTest, ThePoolGrowsForWaitingConnectionsUpToItsMostAndServesEveryQueuedOne) {
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
    std::atomic<int> running{0};
    {
        Devserver::ConnectionPool pool(2, 8);
        EXPECT_EQ(pool.Workers(), 2u);
        for (int i = 0; i < 12; ++i) {
            pool.enqueue([&] {
                ++running;
                std::unique_lock lock(mutex);
                released.wait(lock, [&] { return release; });
            });
        }
        for (int i = 0; i < 200 && running < 8; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_EQ(running, 8) << "as many at once as the pool may have";
        EXPECT_EQ(pool.Workers(), 8u);
        {
            std::lock_guard lock(mutex);
            release = true;
        }
        released.notify_all();
        pool.shutdown();  // waits for the four that queued as well
        EXPECT_EQ(running, 12);
        EXPECT_EQ(pool.Workers(), 0u);
    }
}

}  // namespace
}  // namespace DevserverTest
