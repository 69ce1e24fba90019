#pragma once

namespace ostravel::clap
{
/** JUCE's process-wide set-up inside the plug-in module. The host may open the module once
    and create many instances, so JUCE stays initialised while anyone holds a reference. */
namespace JuceLifetime
{
/** Initialises JUCE on the first call; every call needs a matching release. */
void acquire();

/** Shuts JUCE down when the last reference goes. */
void release();

/** Makes the calling thread, the host's main thread, JUCE's message thread. */
void adoptCallingThreadAsMessageThread();

/** Runs every JUCE message that is waiting (timers, async calls) on the calling thread. */
void dispatchPendingMessages();
} // namespace JuceLifetime
} // namespace ostravel::clap
