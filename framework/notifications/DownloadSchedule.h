#pragma once

#include <juce_core/juce_core.h>

namespace torsel
{
/** Starts the notification services' download threads a moment after their checks, from one
    thread per process that runs while anything is scheduled.

    A processor that is created and deleted at once, as a host's scan does, then starts no
    download and waits for nothing: adding and removing an entry only takes a lock (and the
    first entry starts the schedule's thread). libcurl is loaded on the schedule's thread
    too, before the first download is started, so that no processor's deletion ever waits
    for the library to load. From the first add on, the module that holds this code stays
    loaded until the process ends, whatever the host unloads. */
class DownloadSchedule
{
public:
    /** Starts `download` (unless it runs already) once `delay` has passed, unless it is
        removed first. A download that is scheduled already keeps its time. */
    static void add (juce::Thread& download, juce::RelativeTime delay);

    /** Takes the download off the schedule; it will not be started by it after this returns.
        Waits at most for the start of a thread under way, never for a library to load. */
    static void remove (juce::Thread& download);

    /** True while the download waits for its time. */
    static bool contains (const juce::Thread& download);
};
} // namespace torsel
