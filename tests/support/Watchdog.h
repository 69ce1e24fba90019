#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace testsupport
{
/** Ends the test process when a scope runs longer than its limit, so that a hang fails loudly
    instead of blocking the suite. The limit guards against endless loops only; it is far
    beyond any normal run, sanitizer builds included. */
class Watchdog
{
public:
    Watchdog (std::string whatRuns, std::chrono::seconds limit)
        : what (std::move (whatRuns)),
          guard ([this, limit]
                 {
                     std::unique_lock<std::mutex> lock (mutex);

                     if (! finished.wait_for (lock, limit, [this] { return done; }))
                     {
                         std::fprintf (stderr, "Did not finish within %lld s: %s\n", (long long) limit.count(), what.c_str());
                         std::abort();
                     }
                 })
    {
    }

    ~Watchdog()
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            done = true;
        }

        finished.notify_one();
        guard.join();
    }

private:
    const std::string what;
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::thread guard;
};
} // namespace testsupport
