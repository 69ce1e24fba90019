#include "DownloadSchedule.h"

#include "framework/io/HttpRequest.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace torsel
{
namespace
{
using Clock = std::chrono::steady_clock;

class Schedule
{
public:
    static Schedule& get()
    {
        // Lives inside this module: its destructor ends the thread when the module unloads.
        static Schedule schedule;
        return schedule;
    }

    ~Schedule()
    {
        {
            const std::lock_guard lock (mutex);
            stopping = true;
        }

        wake.notify_one();

        if (worker.joinable())
            worker.join();
    }

    void add (juce::Thread& download, juce::RelativeTime delay)
    {
        const std::lock_guard lock (mutex);

        if (find (download) != entries.end())
            return;

        entries.push_back ({ &download, Clock::now() + std::chrono::milliseconds (delay.inMilliseconds()) });

        if (! workerRunning)
        {
            // One that has ended is past its last use of the lock.
            if (worker.joinable())
                worker.join();

            worker = std::thread ([this] { run(); });
            workerRunning = true;
        }

        wake.notify_one();
    }

    void remove (const juce::Thread& download)
    {
        {
            const std::lock_guard lock (mutex);

            if (const auto entry = find (download); entry != entries.end())
                entries.erase (entry);
        }

        wake.notify_one(); // with nothing left, the thread ends at once
    }

    bool contains (const juce::Thread& download)
    {
        const std::lock_guard lock (mutex);
        return find (download) != entries.end();
    }

private:
    struct Entry
    {
        juce::Thread* download;
        Clock::time_point due;
    };

    std::vector<Entry>::iterator find (const juce::Thread& download)
    {
        return std::find_if (entries.begin(), entries.end(), [&] (const Entry& e) { return e.download == &download; });
    }

    /** Runs until nothing is left to start, so that no idle thread stays in the host. */
    void run()
    {
        std::unique_lock lock (mutex);

        while (! stopping && ! entries.empty())
        {
            const auto next = std::min_element (entries.begin(), entries.end(),
                                                [] (const Entry& a, const Entry& b) { return a.due < b.due; });

            if (const auto due = next->due; Clock::now() < due)
            {
                wake.wait_until (lock, due); // a copy: the entries may move while we wait
            }
            else if (! libraryLoaded)
            {
                // Outside the lock: a processor deleted meanwhile removes its entry at once.
                lock.unlock();
                HttpRequest::loadLibrary();
                lock.lock();
                libraryLoaded = true;
            }
            else
            {
                // Started under the lock, so that remove() returns only once it can no longer happen.
                auto& download = *next->download;
                entries.erase (next);
                download.startThread();
            }
        }

        workerRunning = false;
    }

    std::mutex mutex;
    std::condition_variable wake;
    std::vector<Entry> entries;
    bool stopping = false;
    bool libraryLoaded = false;
    bool workerRunning = false;
    std::thread worker;
};
} // namespace

void DownloadSchedule::add (juce::Thread& download, juce::RelativeTime delay)
{
    Schedule::get().add (download, delay);
}

void DownloadSchedule::remove (juce::Thread& download)
{
    Schedule::get().remove (download);
}

bool DownloadSchedule::contains (const juce::Thread& download)
{
    return Schedule::get().contains (download);
}
} // namespace torsel
