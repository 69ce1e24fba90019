#include "DownloadSchedule.h"

#include "framework/io/HttpRequest.h"

#include <dlfcn.h>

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

/** Keeps the module that holds this code loaded until the process ends.

    The schedule's thread loads libcurl, and the dynamic loader holds its lock both while it
    loads a library and while it runs an unloading module's static destructors: the schedule's
    destructor, joining a thread that waits for that lock, would hang the host's unload for
    good. Kept loaded, the module stays mapped when the host closes it, and its static
    destructors run at process exit, where the loader's lock is not held. It runs on a host
    thread that is creating a processor, when no unload can be under way. */
void keepModuleLoaded()
{
    Dl_info module {};

    // Fails harmlessly when this code is linked into the executable itself.
    if (dladdr (reinterpret_cast<const void*> (&keepModuleLoaded), &module) != 0 && module.dli_fname != nullptr)
        dlopen (module.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

class Schedule
{
public:
    static Schedule& get()
    {
        // Lives inside this module; once its thread has run, the module stays loaded and the
        // destructor ends the thread at process exit.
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
        std::call_once (moduleKeptLoaded, keepModuleLoaded);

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

    std::once_flag moduleKeptLoaded;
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
